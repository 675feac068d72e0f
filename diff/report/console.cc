#include "diff/report/console.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <system_error>
#include <utility>

#include "api/client.h"
#include "platform/standard_streams.h"
#include "platform/utf8.h"

namespace {

// Large enough that a run over many small files writes its progress lines in few writes.
constexpr std::size_t kErrBlock = 64 << 10;
// Standard output is converted and written a block at a time: one write call per block.
constexpr std::size_t kOutBlock = 64 << 10;

}  // namespace

Console::Console(std::FILE* out, std::FILE* err, std::optional<bool> err_is_terminal)
    : out_(out),
      err_(err),
      err_in_blocks_(!err_is_terminal.value_or(platform::IsTerminal(fileno(err)))) {
  if (err_in_blocks_) err_pending_.reserve(kErrBlock + 4096);
}

Console::~Console() {
  EndProgress();
  FlushErr();
}

// A line on standard error goes above the progress line: it is erased first and drawn again
// below the line once the line is complete.
void Console::Write(std::FILE* stream, std::string_view utf8) {
  if (utf8.empty()) return;
  EraseProgress();
  WriteAsIs(stream, utf8);
  if (stream == err_ && !progress_.empty() && utf8.back() == '\n') {
    WriteAsIs(err_, progress_);
    progress_shown_ = true;
  }
}

// An empty view may point nowhere, and fwrite must not be handed a null pointer.
void Console::WriteAsIs(std::FILE* stream, std::string_view utf8) {
  if (utf8.empty()) return;
  if (std::fwrite(utf8.data(), 1, utf8.size(), stream) < utf8.size() && stream == out_ &&
      out_error_ == 0) {
    out_error_ = errno;
  }
}

void Console::ShowProgress(std::string_view line) {
  if (!ShowsProgress()) return;
  if (progress_.empty() && platform::IsTerminal(fileno(err_))) {
    platform::EraseLineOnInterrupt(fileno(err_));  // with the first line of a run's progress
  }
  progress_ = "\r" + std::string(line) + "\x1b[K";  // it overwrites the one shown
  WriteAsIs(err_, progress_);
  progress_shown_ = true;
}

void Console::EndProgress() {
  EraseProgress();
  progress_.clear();
}

unsigned Console::ErrColumns() const { return platform::TerminalColumns(fileno(err_)); }

// "\r" and "erase to the end of the line": the cursor stands where the progress line began.
void Console::EraseProgress() {
  if (!progress_shown_) return;
  progress_shown_ = false;
  WriteAsIs(err_, "\r\x1b[K");
}

void Console::WriteOut(std::string_view utf8) { Write(out_, utf8); }
void Console::WriteOut(const std::wstring& text) { Write(out_, WideChartoUTF8(text)); }

void Console::WriteErr(std::string_view utf8) {
  if (!err_in_blocks_) {
    Write(err_, utf8);
    return;
  }
  err_pending_ += utf8;
  if (err_pending_.size() >= kErrBlock) FlushErr();
}

void Console::WriteErr(const std::wstring& text) { WriteErr(WideChartoUTF8(text)); }

void Console::WriteChatter(std::string_view utf8) {
  if (!quiet_) WriteErr(utf8);
}

void Console::WriteChatter(const std::wstring& text) {
  if (!quiet_) WriteErr(text);
}

void Console::PrintErr(const char* format, ...) {
  char line[512];
  std::va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (length > 0) WriteErr(std::string_view(line, std::min<std::size_t>(length, sizeof line - 1)));
}

void Console::FlushErr() {
  Write(err_, err_pending_);
  err_pending_.clear();
}

int Console::FinishOut() {
  if (std::fflush(out_) != 0 && out_error_ == 0) out_error_ = errno;
  std::clearerr(out_);
  return std::exchange(out_error_, 0);
}

void Console::ReportIncomplete(std::string_view line) {
  ++incomplete_;
  WriteErr(line);
}

namespace {

// A wide line goes into the block as UTF-8 where it lies, without a text of its own in between.
void AppendLine(const std::wstring& line, std::string& block) {
  platform::AppendWideAsUtf8(line, block);
}
void AppendLine(const std::string& line, std::string& block) { block += line; }

}  // namespace

template <class Line>
void Console::WriteLines(const std::vector<Line>& lines) {
  std::string block;
  for (const Line& line : lines) {
    AppendLine(line, block);
    block += '\n';
    if (block.size() >= kOutBlock) {
      WriteOut(block);
      block.clear();
    }
  }
  WriteOut(block);
}

template <class Line>
int Console::WriteListing(const std::vector<Line>& lines, std::size_t reports_before) {
  FlushErr();
  WriteLines(lines);
  if (const int error = FinishOut()) {
    ReportIncomplete("cannot write output: " + std::generic_category().message(error) + "\n");
  }
  FlushErr();
  return IncompleteReports() > reports_before ? 2 : 0;
}

int Console::FinishListing(const std::vector<std::wstring>& lines, std::size_t reports_before) {
  return WriteListing(lines, reports_before);
}

int Console::FinishListing(const std::vector<std::string>& lines, std::size_t reports_before) {
  return WriteListing(lines, reports_before);
}
