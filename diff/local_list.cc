/*
 * Prints the local search as sorted lines and turns the outcome into an exit code: 1 for a target
 * that does not compile, 2 when something was reported as incomplete, else 0. findlocal builds the
 * whole list before listLocal writes any of it, so a rejected target prints no lines.
 */
#include "diff/local_list.h"

#include <algorithm>
#include <system_error>

#include "api/client.h"
#include "diff/console.h"
#include "diff/file_hash.h"
#include "diff/local_search.h"
#include "diff/target.h"

namespace {

// Converted and written a block at a time: one write call per block, not per line.
void WriteLines(const std::vector<std::wstring>& lines) {
  constexpr std::size_t kBlock = 64 << 10;
  std::string block;
  for (const std::wstring& line : lines) {
    block += WideChartoUTF8(line);
    block += '\n';
    // Tested after a whole line is added, so a block may pass 65536 bytes by part of a line, and
    // no line is split between blocks.
    if (block.size() >= kBlock) {
      WriteOut(block);
      block.clear();
    }
  }
  WriteOut(block);
}

}  // namespace

std::vector<std::wstring> findlocal(param::paramdata& param) {
  std::vector<fileentry> entries = localsearch(param);
  const std::string total = std::to_string(entries.size());
  std::vector<std::wstring> lines;
  lines.reserve(entries.size());
  platform::DirectoryHandles handles;
  std::size_t counter = 0;
  for (fileentry& entry : entries) {
    ++counter;
    if (!entry.isdir && param.hash != 0) {
      WriteErr(std::to_string(counter) + "/" + total + " hash check:" + WideChartoUTF8(entry.name) +
               "\n");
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
  // The count at the end is compared with this one, so reports made before the call do not turn
  // the result into 2.
  const std::size_t reports_before = IncompleteReports();
  std::vector<std::wstring> lines;
  try {
    lines = findlocal(param);
  } catch (const InvalidTargetError& error) {
    WriteErr(std::string(error.what()) + "\n");
    FlushErr();
    return 1;
  }
  FlushErr();
  WriteLines(lines);
  // Reported before the final count is taken, so a failed write also gives 2.
  if (const int error = FinishOut()) {
    ReportIncomplete("cannot write output: " + std::generic_category().message(error) + "\n");
  }
  FlushErr();
  return IncompleteReports() > reports_before ? 2 : 0;
}
