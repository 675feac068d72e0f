/*
 * Sets options on, or shuts down, a descriptor that the caller owns, and keeps no state of its
 * own.
 */
#include "platform/socket.h"

#include <sys/socket.h>
#include <sys/time.h>

namespace platform {

bool SetSocketTimeouts(int fd, std::chrono::microseconds limit) {
  // Rounding down leaves 0 to 999999 microseconds for the second field: 1500000 splits into 1 and
  // 500000.
  const auto seconds = std::chrono::floor<std::chrono::seconds>(limit);
  const timeval value{static_cast<time_t>(seconds.count()),
                      static_cast<suseconds_t>((limit - seconds).count())};
  const bool receive = setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &value, sizeof value) == 0;
  const bool send = setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &value, sizeof value) == 0;
  return receive && send;
}

void ShutDownSocket(int fd) { shutdown(fd, SHUT_RDWR); }

}  // namespace platform
