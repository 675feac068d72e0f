/*
 * Turns the remote search's items into sorted lines, prints them and maps failures to exit codes.
 */
#include "diff/remote_list.h"

#include <algorithm>

#include "diff/console.h"
#include "diff/remote_search.h"
#include "diff/target.h"

namespace {

std::vector<std::wstring> LinesOf(std::vector<KumuloFileItem> items) {
  std::vector<std::wstring> lines;
  lines.reserve(items.size());
  for (KumuloFileItem& item : items) lines.push_back(std::move(item.listname) + item.detail);
  return lines;
}

}  // namespace

std::vector<std::wstring> findremote(KumuloAPI& API, param::paramdata& param) {
  std::vector<std::wstring> lines = LinesOf(remotesearch(API, param));
  std::sort(lines.begin(), lines.end());
  return lines;
}

int listKumulo(KumuloAPI& API, param::paramdata& param) {
  // Taken before the search, so that an item reported during it as impossible to match also makes
  // the result 2.
  const std::size_t reports_before = IncompleteReports();
  std::vector<std::wstring> lines;
  try {
    lines = findremote(API, param);
  } catch (const InvalidTargetError& error) {
    WriteErr(std::string(error.what()) + "\n");
    FlushErr();
    return 1;
  } catch (const RemoteSearchError& error) {
    // The throw left lines empty, so nothing is listed, and this report raises the count that
    // FinishListing compares.
    ReportIncomplete(std::string(error.what()) + "\n");
  }
  return FinishListing(lines, reports_before);
}
