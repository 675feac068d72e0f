#include "diff/report/console.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "api/client.h"
#include "platform/standard_streams.h"

namespace {

// Large enough that a run over many small files writes its progress lines in few writes.
constexpr std::size_t kErrBlock = 64 << 10;

struct ConsoleState {
  bool err_in_blocks = false;
  std::string err_pending;
  int out_error = 0;  // errno of the first write to standard output that failed
  std::size_t incomplete = 0;
};

ConsoleState& State() {
  static ConsoleState state;
  return state;
}

// An empty view may point nowhere, and fwrite must not be handed a null pointer.
void Write(std::FILE* stream, std::string_view utf8) {
  if (utf8.empty()) return;
  if (std::fwrite(utf8.data(), 1, utf8.size(), stream) < utf8.size() && stream == stdout &&
      State().out_error == 0) {
    State().out_error = errno;
  }
}

// Converted and written a block at a time: one write call per block, not per line.
void WriteLines(const std::vector<std::wstring>& lines) {
  constexpr std::size_t kBlock = 64 << 10;
  std::string block;
  for (const std::wstring& line : lines) {
    block += WideChartoUTF8(line);
    block += '\n';
    if (block.size() >= kBlock) {
      WriteOut(block);
      block.clear();
    }
  }
  WriteOut(block);
}

}  // namespace

void WriteOut(std::string_view utf8) { Write(stdout, utf8); }
void WriteOut(const std::wstring& text) { Write(stdout, WideChartoUTF8(text)); }

void WriteErr(std::string_view utf8) {
  ConsoleState& state = State();
  if (!state.err_in_blocks) {
    Write(stderr, utf8);
    return;
  }
  state.err_pending += utf8;
  if (state.err_pending.size() >= kErrBlock) FlushErr();
}

void WriteErr(const std::wstring& text) { WriteErr(WideChartoUTF8(text)); }

void PrintErr(const char* format, ...) {
  char line[512];
  std::va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (length > 0) WriteErr(std::string_view(line, std::min<std::size_t>(length, sizeof line - 1)));
}

void WriteErrInBlocks() {
  ConsoleState& state = State();
  if (state.err_in_blocks || platform::IsTerminal(fileno(stderr))) return;
  state.err_in_blocks = true;
  state.err_pending.reserve(kErrBlock + 4096);
  // A run may end by exit() deep inside (a failed connection): what was collected still goes.
  std::atexit(FlushErr);
}

void FlushErr() {
  ConsoleState& state = State();
  Write(stderr, state.err_pending);
  state.err_pending.clear();
}

int FinishOut() {
  int& error = State().out_error;
  if (std::fflush(stdout) != 0 && error == 0) error = errno;
  std::clearerr(stdout);
  return std::exchange(error, 0);
}

void ReportIncomplete(std::string_view line) {
  ++State().incomplete;
  WriteErr(line);
}

std::size_t IncompleteReports() { return State().incomplete; }

int FinishListing(const std::vector<std::wstring>& lines, std::size_t reports_before) {
  FlushErr();
  WriteLines(lines);
  if (const int error = FinishOut()) {
    ReportIncomplete("cannot write output: " + std::generic_category().message(error) + "\n");
  }
  FlushErr();
  return IncompleteReports() > reports_before ? 2 : 0;
}
