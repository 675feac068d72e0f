#include "platform/hidden_input.h"

#include <termios.h>

#include "platform/standard_streams.h"

namespace platform {
namespace {

// Turns echo off for its lifetime. Restoring in the destructor keeps the terminal usable on every
// way out of the read.
class EchoOff {
 public:
  explicit EchoOff(int fd) : fd_(fd), active_(IsTerminal(fd) && tcgetattr(fd, &saved_) == 0) {
    if (!active_) return;
    termios quiet = saved_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // TCSANOW: a line typed ahead must not be discarded.
    active_ = tcsetattr(fd_, TCSANOW, &quiet) == 0;
  }
  ~EchoOff() {
    if (active_) tcsetattr(fd_, TCSANOW, &saved_);
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  int fd_;
  termios saved_{};
  bool active_;
};

}  // namespace

bool ReadHiddenLine(std::istream& in, int terminal_fd, std::string& line) {
  EchoOff echo_off(terminal_fd);
  return static_cast<bool>(std::getline(in, line));
}

}  // namespace platform
