/*
 * Turns the outcomes of a comparison into JSON text, one object per name, and ends with a line of
 * totals. JsonDiffLines builds each object through NameObject, which puts together the status, the
 * reasons and the one or two sides, and sorts the objects by path. StatusOf gives both the objects
 * and the summary their status, so the totals always agree with the lines above them.
 */
#include "diff/report/json_diff.h"

#include <algorithm>
#include <array>

#include "api/client.h"
#include "diff/hash/hash_kind.h"
#include "diff/hash/hash_report.h"
#include "diff/report/json_listing.h"
#include "diff/report/json_text.h"

namespace {

// The statuses in the order of the summary's counts.
constexpr std::array<const char*, 6> kStatuses = {"same",        "different",    "local-only",
                                                  "remote-only", "not-compared", "failed"};

// Returns an index into kStatuses, so the numbers here and the order there must change together. A
// failed outcome is "failed" whatever its mark, so a pair marked differ whose digest is missing
// counts under "failed" and not under "different".
std::size_t StatusOf(const NameOutcome& outcome) {
  if (outcome.failed) return 5;
  switch (outcome.mark) {
    case Mark::same:
      return 0;
    case Mark::differ:
      return 1;
    case Mark::local_only:
      return 2;
    case Mark::remote_only:
      return 3;
    case Mark::unchecked:
      break;
  }
  return 4;
}

// Whether the pair went through the digest test, so that its sides show their digests.
bool Hashed(const NameOutcome& outcome) {
  // When neither side got a digest both hash texts are empty, and only digest_missing still tells
  // that the test was tried.
  return outcome.findings.digest_missing ||
         (outcome.local && outcome.remote &&
          (!outcome.local->hashtext.empty() || !outcome.remote->hashtext.empty()));
}

// Compares the digests kind by kind, so that one differing kind is named without the others. A
// kind that either side lacks gives no reason, since nothing was compared.
std::string Reasons(const NameOutcome& outcome, std::uint32_t hash) {
  std::vector<std::string> reasons;
  if (outcome.findings.size_differs) reasons.push_back("size");
  if (outcome.findings.time_differs) reasons.push_back("time");
  for (const HashFilter::HashKind& kind : HashFilter::kHashKinds) {
    if (!(hash & kind.bit) || !outcome.local || !outcome.remote) continue;
    const std::string local = DigestOf(outcome.local->hashtext, kind);
    const std::string remote = DigestOf(outcome.remote->hashtext, kind);
    if (!local.empty() && !remote.empty() && local != remote) {
      reasons.push_back(WideChartoUTF8(kind.lower));
    }
  }
  std::string text = "[";
  // A size above 1 means that a reason already follows the "[", so a comma is due: "[" grows to
  // ["size" and then to ["size","time".
  for (const std::string& reason : reasons)
    text += (text.size() > 1 ? ",\"" : "\"") + reason + "\"";
  return text + "]";
}

// {"name":...,"type":...,"size":...,...} of one side's entry.
std::string SideObject(const Entry& entry, std::uint32_t shown_digests) {
  // JsonEntryMembers starts each member with a comma; the first one has to go after the brace.
  return "{" + JsonEntryMembers(entry, shown_digests).substr(1) + "}";
}

// Needs an entry on at least one side: with no local entry the remote one is dereferenced
// unchecked.
std::string NameObject(const NameOutcome& outcome, const std::wstring& path,
                       const param::paramdata& param) {
  const Entry& either = outcome.local ? *outcome.local : *outcome.remote;
  // With 0 the sides leave out their digest members altogether, where a digest that was tried and
  // not had shows as null.
  const std::uint32_t digests = Hashed(outcome) ? param.hash : 0;
  std::string object = "{\"path\":" + JsonString(path) + ",\"status\":\"" +
                       kStatuses[StatusOf(outcome)] + "\",\"type\":\"" +
                       (either.isdir ? "directory" : "file") +
                       "\",\"reasons\":" + Reasons(outcome, digests);
  if (outcome.local) object += ",\"local\":" + SideObject(*outcome.local, digests);
  if (outcome.remote) object += ",\"remote\":" + SideObject(*outcome.remote, digests);
  return object + "}";
}

std::string SummaryObject(const std::vector<NameOutcome>& outcomes, int exit_code) {
  std::array<std::size_t, kStatuses.size()> counts{};
  for (const NameOutcome& outcome : outcomes) ++counts[StatusOf(outcome)];
  std::string object = "{\"summary\":{\"all\":" + std::to_string(outcomes.size());
  for (std::size_t i = 0; i < kStatuses.size(); ++i) {
    object += ",\"" + std::string(kStatuses[i]) + "\":" + std::to_string(counts[i]);
  }
  return object + "},\"exit_code\":" + std::to_string(exit_code) + "}";
}

}  // namespace

std::vector<std::string> JsonDiffLines(const std::vector<NameOutcome>& outcomes, const Side& local,
                                       const Side& remote, const param::paramdata& param,
                                       int exit_code) {
  // The path is kept beside its object because sorting the JSON text would compare escapes instead
  // of characters. Outcomes of equal path fall back to the object's text, so "local-only" comes
  // before "remote-only" whatever the input order.
  std::vector<std::pair<std::wstring, std::string>> objects;
  objects.reserve(outcomes.size());
  for (const NameOutcome& outcome : outcomes) {
    std::wstring path = outcome.local ? OutputPath(local, *outcome.local, param)
                                      : OutputPath(remote, *outcome.remote, param);
    // Has to come before the path is moved away.
    std::string object = NameObject(outcome, path, param);
    objects.emplace_back(std::move(path), std::move(object));
  }
  std::sort(objects.begin(), objects.end());
  std::vector<std::string> lines;
  lines.reserve(objects.size() + 1);
  for (auto& [path, object] : objects) lines.push_back(std::move(object));
  lines.push_back(SummaryObject(outcomes, exit_code));
  return lines;
}
