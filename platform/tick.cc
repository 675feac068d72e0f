/*
 * Reads the steady clock, which changes to the system time do not move, and pauses threads.
 */
#include "platform/tick.h"

#include <thread>

namespace platform {

std::uint64_t TickCountMs() {
  const auto since_start = std::chrono::steady_clock::now().time_since_epoch();
  // Truncates: 1999 microseconds count as 1.
  return std::chrono::duration_cast<std::chrono::milliseconds>(since_start).count();
}

void Sleep(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

}  // namespace platform
