/*
 * Turns the items of one remote search into sorted text lines and prints them. Digests are stored
 * in the items before the lines are built, since building the lines consumes the items.
 */
#include "diff/remote/remote_list.h"

#include <algorithm>

#include "diff/hash/hash_report.h"
#include "diff/hash/remote_hash.h"
#include "diff/remote/remote_search.h"
#include "diff/report/console.h"
#include "diff/report/mode_lines.h"

namespace {

// Every file's digests, in listing order; a file whose digests cannot be had keeps its line
// without them, and the run's output is incomplete.
void HashFiles(KumuloAPI& API, std::vector<KumuloFileItem>& items, HashFilter::Hash hashtype) {
  std::size_t counter = 0;
  for (KumuloFileItem& item : items) {
    ++counter;
    // The counter has already advanced, so an item without an id leaves a gap: with the second of
    // three lacking one, the progress lines read 1/3 and 3/3.
    if (item.id.empty()) continue;
    WriteErr(HashCheckLine(counter, items.size(), item.name));
    item.hashtext = RemoteItemHash(API, item, hashtype).value_or(L"");
  }
}

std::vector<std::wstring> LinesOf(std::vector<KumuloFileItem> items) {
  std::vector<std::wstring> lines;
  lines.reserve(items.size());
  for (KumuloFileItem& item : items) {
    lines.push_back(std::move(item.listname) + item.detail + item.hashtext);
  }
  return lines;
}

}  // namespace

std::vector<std::wstring> findremote(KumuloAPI& API, param::paramdata& param) {
  std::vector<KumuloFileItem> items = remotesearch(API, param);
  if (param.hash != 0) HashFiles(API, items, static_cast<HashFilter::Hash>(param.hash));
  std::vector<std::wstring> lines = LinesOf(std::move(items));
  // Whole lines are compared, so a digest affects the order only between items whose listname and
  // detail together are equal.
  std::sort(lines.begin(), lines.end());
  return lines;
}

int listKumulo(KumuloAPI& API, param::paramdata& param) {
  return PrintModeLines([&] { return findremote(API, param); });
}
