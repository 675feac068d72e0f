/*
 * Turns byte counts reported during hashing into one throttled status line on the console. Plan
 * raises the totals first; then each file goes through Begin, Read and End, which keep the shared
 * figures_ and finished_bytes_ up to date. ProgressText only formats the figures it is given and
 * touches no state of the run.
 */
#include "diff/report/run_progress.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "api/client.h"
#include "platform/standard_streams.h"
#include "platform/tick.h"

namespace {

constexpr std::uint64_t kRedrawMs = 100;

std::string Amount(double bytes) {
  static constexpr const char* kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB"};
  std::size_t unit = 0;
  // Stops at TiB however large the value; 1536 bytes become 1.5 KiB after one division.
  while (bytes >= 1024 && unit + 1 < std::size(kUnits)) {
    bytes /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", bytes, kUnits[unit]);
  return text;
}

std::string Duration(std::uint64_t seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%" PRIu64 ":%02" PRIu64 ":%02" PRIu64, seconds / 3600,
                seconds / 60 % 60, seconds % 60);
  return text;
}

}  // namespace

std::wstring ProgressText(const ProgressFigures& figures, std::size_t columns) {
  const double seconds = static_cast<double>(figures.elapsed_ms) / 1000;
  const double rate = seconds > 0 ? static_cast<double>(figures.bytes_done) / seconds : 0;
  // A file that grew after planning can take bytes_done past the total; a negative value must not
  // reach the unsigned cast below.
  const std::int64_t left = std::max<std::int64_t>(figures.bytes_total - figures.bytes_done, 0);
  std::string text = std::to_string(figures.files_done) + "/" +
                     std::to_string(std::max(figures.files_total, figures.files_done)) +
                     " files  " + Amount(static_cast<double>(figures.bytes_done)) + "/" +
                     Amount(static_cast<double>(figures.bytes_total)) + "  ";
  text += rate > 0 ? Amount(rate) + "/s  ETA " +
                         Duration(static_cast<std::uint64_t>(static_cast<double>(left) / rate))
                   : std::string("-- /s  ETA --");
  std::wstring line = UTF8toWideChar(text) + L"  " + figures.name;
  if (columns > 0 && line.size() >= columns) line.resize(columns - 1);
  return line;
}

// now_ is declared before start_ms_, so the clock is ready when start_ms_ reads it.
RunProgress::RunProgress(Console& console, std::function<std::uint64_t()> now)
    : console_(console),
      now_(now ? std::move(now) : std::function<std::uint64_t()>(platform::TickCountMs)),
      start_ms_(now_()) {}

void RunProgress::Plan(const std::vector<const Entry*>& files) {
  figures_.files_total += static_cast<std::int64_t>(files.size());
  for (const Entry* file : files) figures_.bytes_total += file->size;
}

void RunProgress::Begin(const Entry& entry) {
  figures_.name = entry.listname;
  current_size_ = entry.size;
  Read(0);
}

void RunProgress::Read(std::int64_t bytes) {
  // The argument counts from the start of the current file, so each call replaces the last figure
  // instead of adding to it.
  figures_.bytes_done = finished_bytes_ + bytes;
  Draw();
}

// After the last planned file the line goes: what follows is the report.
void RunProgress::End() {
  ++figures_.files_done;
  // Adds the planned size, not what was read, so a file cut short still moves the total forward in
  // step with Plan.
  finished_bytes_ += current_size_;
  current_size_ = 0;
  figures_.bytes_done = finished_bytes_;
  if (figures_.files_done >= figures_.files_total) return console_.EndProgress();
  Draw();
}

void RunProgress::Draw() {
  if (!console_.ShowsProgress()) return;
  const std::uint64_t now = now_();
  // drawn_ lets the first line out at once, whatever the clock says.
  if (drawn_ && now - drawn_ms_ < kRedrawMs) return;
  drawn_ = true;
  drawn_ms_ = now;
  figures_.elapsed_ms = now - start_ms_;
  console_.ShowProgress(WideChartoUTF8(ProgressText(figures_, console_.ErrColumns())));
}
