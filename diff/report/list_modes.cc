#include "diff/report/list_modes.h"

#include <algorithm>

#include "diff/hash/hash_report.h"
#include "diff/local/local_side.h"
#include "diff/remote/remote_side.h"
#include "diff/report/mode_lines.h"

std::vector<std::wstring> ListLines(Side& side, param::paramdata& param, Console& console) {
  std::vector<Entry> entries = side.Search(param);
  std::vector<std::wstring> lines;
  lines.reserve(entries.size());
  std::size_t counter = 0;
  for (Entry& entry : entries) {
    ++counter;
    if (!entry.isdir && param.hash != 0) {
      console.WriteChatter(HashCheckLine(counter, entries.size(), entry.name));
      entry.hashtext = side.Digest(entry, static_cast<HashFilter::Hash>(param.hash)).value_or(L"");
    }
    std::wstring line = std::move(entry.listname);
    line += entry.detail;
    line += entry.hashtext;
    lines.push_back(std::move(line));
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

int listLocal(RunContext& run, param::paramdata& param) {
  LocalSide side(run);
  return PrintModeLines(run.console, [&] { return ListLines(side, param, run.console); });
}

int listKumulo(RunContext& run, RemoteStore& store, param::paramdata& param) {
  RemoteSide side(store, run);
  return PrintModeLines(run.console, [&] { return ListLines(side, param, run.console); });
}
