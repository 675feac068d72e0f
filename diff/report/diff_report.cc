/*
 * Collects the outcome of each compared name as a marked line and a counter, then turns both into
 * the report's text and the exit code. Add feeds the counters and the lines. TakeLines hands over
 * the lines but leaves the counters, so ExitCode gives the same answer before and after it.
 */
#include "diff/report/diff_report.h"

#include <algorithm>
#include <numeric>

namespace {

// Indexed by the value of Mark, so the order must follow the enum's.
constexpr const wchar_t* kMarkTexts[] = {L"(L )", L"( R)", L"(==)", L"(<>)", L"(++)"};

}  // namespace

void DiffReport::Add(Mark mark, std::wstring_view name) {
  ++counts_[static_cast<std::size_t>(mark)];
  std::wstring line;
  line.reserve(4 + name.size());
  line += kMarkTexts[static_cast<std::size_t>(mark)];
  line += name;
  lines_.push_back(std::move(line));
}

std::vector<std::wstring> DiffReport::TakeLines() {
  std::vector<std::wstring> summary = {
      L"left  only:" + std::to_wstring(Count(Mark::local_only)),
      L"right only:" + std::to_wstring(Count(Mark::remote_only)),
      L"all:" + std::to_wstring(std::accumulate(counts_.begin(), counts_.end(), std::size_t{0})),
  };
  if (Count(Mark::same) > 0) summary.push_back(L"same:" + std::to_wstring(Count(Mark::same)));
  if (Count(Mark::differ) > 0) summary.push_back(L"diff:" + std::to_wstring(Count(Mark::differ)));
  std::sort(lines_.begin(), lines_.end());
  summary.insert(summary.end(), std::make_move_iterator(lines_.begin()),
                 std::make_move_iterator(lines_.end()));
  lines_.clear();
  return summary;
}

int DiffReport::ExitCode() const {
  if (Count(Mark::local_only) > 0) return 10;
  if (Count(Mark::remote_only) > 0) return 11;
  if (Count(Mark::differ) > 0) return 12;
  return 0;
}
