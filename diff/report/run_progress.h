// The run's one progress line on a terminal: the files and bytes that its digests have read out
// of all those planned, the rate, the time left, and the file being read.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "diff/report/console.h"
#include "diff/select/entry.h"

// The figures that the line shows.
struct ProgressFigures {
  std::int64_t files_done = 0;
  std::int64_t files_total = 0;
  std::int64_t bytes_done = 0;
  std::int64_t bytes_total = 0;
  std::uint64_t elapsed_ms = 0;
  std::wstring name;  // the list name of the file being read
};

// "3/40 files  1.5 MiB/80.0 MiB  5.2 MiB/s  ETA 0:00:15  docs\a.txt", cut to `columns` - 1
// characters so that it never wraps (nothing is cut for 0 columns: the width is unknown). The
// rate and the time left show "--" until bytes have come.
std::wstring ProgressText(const ProgressFigures& figures, std::size_t columns);

// Used by the run's main thread. Draws through the console, which shows it only on a terminal
// and erases it before anything else is written; at most ten times a second.
class RunProgress {
 public:
  // `now` gives milliseconds from any fixed point (tests pass their own clock).
  explicit RunProgress(Console& console, std::function<std::uint64_t()> now = {});

  // Adds the files whose digests the run will compute to the totals.
  void Plan(const std::vector<const Entry*>& files);
  // The digests of `entry` are being computed now.
  void Begin(const Entry& entry);
  // `bytes` of the current file have been read.
  void Read(std::int64_t bytes);
  // The current file is done with, read whole or not.
  void End();

 private:
  void Draw();

  Console& console_;
  const std::function<std::uint64_t()> now_;
  const std::uint64_t start_ms_;
  std::uint64_t drawn_ms_ = 0;
  bool drawn_ = false;
  ProgressFigures figures_;
  std::int64_t finished_bytes_ = 0;  // of the files done
  std::int64_t current_size_ = 0;
};
