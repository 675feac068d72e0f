/*
 * Joins each entry found by localsearch into one string of listname, detail and digest text, then
 * sorts the joined strings, so the walk order does not survive. PrintModeLines gets this work as a
 * callback.
 */
#include "diff/local/local_list.h"

#include <algorithm>

#include "api/client.h"
#include "diff/hash/file_hash.h"
#include "diff/hash/hash_report.h"
#include "diff/local/local_search.h"
#include "diff/report/console.h"
#include "diff/report/mode_lines.h"

std::vector<std::wstring> findlocal(param::paramdata& param) {
  std::vector<fileentry> entries = localsearch(param);
  std::vector<std::wstring> lines;
  lines.reserve(entries.size());
  platform::DirectoryHandles handles;
  std::size_t counter = 0;
  for (fileentry& entry : entries) {
    ++counter;
    // Directories advance the counter too: a directory followed by one file gives just the line
    // for 2 of 2.
    if (!entry.isdir && param.hash != 0) {
      WriteErr(HashCheckLine(counter, entries.size(), entry.name));
      entry.hashtext =
          FileHash(entry, static_cast<HashFilter::Hash>(param.hash), handles).value_or(L"");
    }
    std::wstring line = std::move(entry.listname);
    line += entry.detail;
    line += entry.hashtext;
    lines.push_back(std::move(line));
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

int listLocal(param::paramdata& param) {
  return PrintModeLines([&] { return findlocal(param); });
}
