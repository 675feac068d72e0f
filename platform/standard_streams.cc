#include "platform/standard_streams.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>

namespace platform {

bool IsTerminal(int descriptor) { return isatty(descriptor) == 1; }

bool StandardInputIsTerminal() { return IsTerminal(STDIN_FILENO); }

unsigned TerminalColumns(int descriptor) {
  winsize size{};
  return ioctl(descriptor, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

namespace {

std::atomic<int> erased_terminal{-1};

// Async-signal-safe: one write, then the signal again with its default action, which was put back
// on entry (SA_RESETHAND); it is delivered once the handler returns.
void EraseLineAndEnd(int signal_number) {
  static constexpr char kEraseLine[] = "\r\x1b[K";
  const int descriptor = erased_terminal.load();
  if (descriptor >= 0 && write(descriptor, kEraseLine, sizeof kEraseLine - 1) < 0) {
    // Nothing to do: the process ends either way.
  }
  raise(signal_number);
}

}  // namespace

void EraseLineOnInterrupt(int descriptor) {
  if (erased_terminal.exchange(descriptor) >= 0) return;  // installed already
  struct sigaction action{};
  action.sa_handler = EraseLineAndEnd;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

void IgnoreBrokenPipe() { signal(SIGPIPE, SIG_IGN); }

}  // namespace platform
