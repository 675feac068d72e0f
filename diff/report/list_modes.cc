/*
 * Runs a list mode from search to printed lines for either side. listLocal and listKumulo differ
 * only in the Side they build; PrintListing then picks the output form. Every form starts from
 * HashedEntries, which searches and fills in the digests, and sorts afterwards.
 */
#include "diff/report/list_modes.h"

#include <algorithm>

#include "diff/hash/hash_report.h"
#include "diff/local/local_side.h"
#include "diff/remote/remote_side.h"
#include "diff/report/json_listing.h"
#include "diff/report/mode_lines.h"
#include "diff/report/sum_listing.h"
#include "platform/pages.h"

std::vector<Entry> HashedEntries(Side& side, param::paramdata& param, Console& console) {
  std::vector<Entry> entries = side.Search(param);
  const auto kinds = static_cast<HashFilter::Hash>(param.hash);
  if (kinds != 0) {
    std::vector<const Entry*> files;
    for (const Entry& entry : entries) {
      if (!entry.isdir) files.push_back(&entry);
    }
    // The side learns of all files before the first Digest call. The pointers lead into `entries`,
    // which must not grow or be reordered while they are in use.
    side.PlanDigests(files, kinds);
  }
  std::size_t counter = 0;
  for (Entry& entry : entries) {
    // Directories count too, so the numbers match entries.size() but may skip: a directory
    // followed by two files shows 2/3 and 3/3.
    ++counter;
    if (!entry.isdir && kinds != 0) {
      console.WriteChatter(HashCheckLine(counter, entries.size(), entry.name));
      entry.hashtext = side.Digest(entry, kinds).value_or(L"");
    }
  }
  return entries;
}

std::vector<std::wstring> ListLines(Side& side, param::paramdata& param, Console& console) {
  std::vector<Entry> entries = HashedEntries(side, param, console);
  std::vector<std::wstring> lines;
  platform::ReserveInHugePages(lines, entries.size());
  for (Entry& entry : entries) {
    // The entry gives up its text here; `entries` is of no use after the loop.
    std::wstring line = std::move(entry.listname);
    line.reserve(line.size() + entry.detail.size() + entry.hashtext.size());
    line += entry.detail;
    line += entry.hashtext;
    // Their room goes at once, so that the lines still to come can take it.
    std::wstring().swap(entry.detail);
    // Swapping with a temporary frees the buffer, where clear() would keep its capacity.
    std::wstring().swap(entry.hashtext);
    lines.push_back(std::move(line));
  }
  // The service lists a folder's entries in name order, so the lines often come sorted already:
  // looking costs a comparison per line where sorting costs some twenty.
  if (!std::is_sorted(lines.begin(), lines.end())) std::sort(lines.begin(), lines.end());
  return lines;
}

namespace {

// JSON wins when both json and sum are set. The search and the hashing sit inside the function
// handed to PrintModeLines, so they run under its control and not before it. The std::function
// type tells lines that are bytes already from wide ones.
int PrintListing(RunContext& run, Side& side, param::paramdata& param) {
  Console& console = run.console;
  if (param.json) {
    return PrintModeLines(console, std::function<std::vector<std::string>()>([&] {
                            return JsonListingLines(side, HashedEntries(side, param, console),
                                                    param);
                          }));
  }
  if (param.sum) {
    return PrintModeLines(console, std::function<std::vector<std::string>()>([&] {
                            return SumLines(side, HashedEntries(side, param, console), param);
                          }));
  }
  return PrintModeLines(console, std::function<std::vector<std::wstring>()>(
                                     [&] { return ListLines(side, param, console); }));
}

}  // namespace

int listLocal(RunContext& run, param::paramdata& param) {
  LocalSide side(run);
  return PrintListing(run, side, param);
}

int listKumulo(RunContext& run, RemoteStore& store, param::paramdata& param) {
  RemoteSide side(store, run);
  return PrintListing(run, side, param);
}
