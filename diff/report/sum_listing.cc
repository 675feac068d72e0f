/*
 * Turns hashed entries into checksum lines in a fixed order. SumLines collects a path and digest
 * for each file that has one, sorts the pairs, and only then has SumLine escape and join them, so
 * the order follows the unescaped paths.
 */
#include "diff/report/sum_listing.h"

#include <algorithm>

#include "diff/hash/hash_kind.h"
#include "diff/hash/hash_report.h"
#include "diff/report/json_listing.h"
#include "platform/local_name.h"

namespace {

// "HEX  PATH", escaped as the sum tools escape a name that would break the line.
std::string SumLine(const std::string& digest, const std::string& path) {
  std::string escaped;
  for (const char c : path) {
    if (c == '\\') {
      escaped += "\\\\";
    } else if (c == '\n') {
      escaped += "\\n";
    } else if (c == '\r') {
      escaped += "\\r";
    } else {
      escaped += c;
    }
  }
  // Each escape makes two characters of one, so a change in length shows that something was
  // escaped: the path a\b is written a\\b and its line starts with a backslash.
  return (escaped.size() != path.size() ? "\\" : "") + digest + "  " + escaped;
}

}  // namespace

std::vector<std::string> SumLines(const Side& side, const std::vector<Entry>& entries,
                                  const param::paramdata& param) {
  const HashFilter::HashKind* kind =
      HashFilter::FindHashKind(static_cast<HashFilter::Hash>(param.hash));
  std::vector<std::pair<std::string, std::string>> sums;  // path, digest
  for (const Entry& entry : entries) {
    if (entry.isdir || !kind) continue;
    std::string digest = DigestOf(entry.hashtext, *kind);
    if (digest.empty()) continue;
    sums.emplace_back(platform::WideToLocalName(OutputPath(side, entry, param)), std::move(digest));
  }
  std::sort(sums.begin(), sums.end());
  std::vector<std::string> lines;
  lines.reserve(sums.size());
  for (const auto& [path, digest] : sums) lines.push_back(SumLine(digest, path));
  return lines;
}
