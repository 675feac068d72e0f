#include <cmath>

#include "platform/filetime.h"

namespace platform {

FILETIME FileTimeFromUnix(const timespec& time) {
  constexpr std::int64_t kEpochSeconds = kUnixEpoch / kTicksPerSecond;
  const std::int64_t seconds = time.tv_sec + kEpochSeconds;
  if (seconds < 0) return 0;
  return static_cast<FILETIME>(seconds) * kTicksPerSecond + time.tv_nsec / 100;
}

FILETIME FileTimeFromUnixMilliseconds(double milliseconds) {
  const double ticks = std::trunc(milliseconds * 10000.0);
  // Converting a double outside the 64-bit range is undefined; such a time names no real moment.
  constexpr double kLimit = 9223372036854775808.0;  // 2^63
  if (!(ticks > -kLimit && ticks < kLimit)) return kUnixEpoch;
  return static_cast<FILETIME>(static_cast<std::int64_t>(ticks)) + kUnixEpoch;
}

}  // namespace platform
