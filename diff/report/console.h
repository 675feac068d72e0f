// KumuloDiff's writes to standard output and standard error during one run, and the count of the
// reasons why the run's output is incomplete. Everything written is UTF-8; wide text is converted
// where it is written, and every write on one stream goes through one C stream.
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Owned by the run; used by its main thread only.
class Console {
 public:
  // Writes to `out` and `err`, which it does not own. `err_is_terminal` says whether someone
  // watches `err` on a terminal; when not given, `err` itself is asked. When it is not a
  // terminal, its lines are collected and written in blocks (the same bytes in far fewer writes),
  // and progress redraws are dropped. On a terminal every write goes out at once.
  explicit Console(std::FILE* out = stdout, std::FILE* err = stderr,
                   std::optional<bool> err_is_terminal = std::nullopt);
  // Writes out what standard error has collected.
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void WriteOut(std::string_view utf8);
  void WriteOut(const std::wstring& text);
  void WriteErr(std::string_view utf8);
  void WriteErr(const std::wstring& text);
  // printf-style line on standard error (numbers use the locale's decimal separator).
  void PrintErr(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // A quiet run (/quiet, -q) drops its chatter; errors and warnings still go out.
  void SetQuiet(bool quiet) { quiet_ = quiet; }
  // A line on standard error that tells how the run goes (switch echoes, the search's lines, hash
  // checks, "download...", "done."): written as WriteErr does, unless the run is quiet.
  void WriteChatter(std::string_view utf8);
  void WriteChatter(const std::wstring& text);
  // Whether progress redraws (lines ending in "\r" that the next one overwrites) are worth
  // making: only for someone watching standard error on a terminal, in a run that is not quiet.
  // Callers skip their progress lines when not.
  bool ShowsProgress() const { return !err_in_blocks_ && !quiet_; }
  // Shows `line` as the run's progress line on standard error in place of the one before, without
  // a line end, when ShowsProgress(). A write to either stream erases it first, and it is drawn
  // again below each complete line of standard error, until EndProgress() or the end of the run.
  // An interrupt erases it too.
  void ShowProgress(std::string_view line);
  void EndProgress();
  // The width of standard error's terminal, 0 when unknown.
  unsigned ErrColumns() const;

  // Writes out what standard error has collected. Call it before anything that waits (on the
  // network, on input) and before writing standard output, so that lines keep their order.
  void FlushErr();
  // Flushes standard output. Returns 0, or the error number of the first write to it that failed
  // since the last call.
  int FinishOut();

  // Writes `line` ("cannot read ...") to standard error as a reason why the output of the run is
  // incomplete, and counts it: the mode then ends with exit code 2.
  void ReportIncomplete(std::string_view line);
  // How many lines ReportIncomplete has written in this run.
  std::size_t IncompleteReports() const { return incomplete_; }

  // Ends a mode that prints lines (a listing, the diff report): what standard error has
  // collected, then each of `lines` followed by a line end on standard output, converted and
  // written a block at a time; a failed write to standard output is reported ("cannot write
  // output: ..."). Returns 2 when anything was reported with ReportIncomplete since
  // IncompleteReports() was `reports_before`, and 0 otherwise.
  int FinishListing(const std::vector<std::wstring>& lines, std::size_t reports_before);
  // The same for lines that are bytes already, written as they are.
  int FinishListing(const std::vector<std::string>& lines, std::size_t reports_before);

 private:
  void Write(std::FILE* stream, std::string_view utf8);
  void WriteAsIs(std::FILE* stream, std::string_view utf8);
  void EraseProgress();
  template <class Line>
  int WriteListing(const std::vector<Line>& lines, std::size_t reports_before);
  template <class Line>
  void WriteLines(const std::vector<Line>& lines);

  std::FILE* const out_;
  std::FILE* const err_;
  const bool err_in_blocks_;
  bool quiet_ = false;
  std::string progress_;  // the progress line with its redraw codes, while there is one
  bool progress_shown_ = false;
  std::string err_pending_;
  int out_error_ = 0;  // errno of the first write to standard output that failed
  std::size_t incomplete_ = 0;
};
