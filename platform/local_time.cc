#include <ctime>

#include "platform/filetime.h"

namespace platform {
namespace {

// The offset from UTC in force now, in ticks; positive east of Greenwich. TZ is read again on
// every call, so that a change of it within the process is seen.
std::int64_t CurrentUtcOffsetTicks() {
  tzset();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return static_cast<std::int64_t>(local.tm_gmtoff) * static_cast<std::int64_t>(kTicksPerSecond);
}

bool Shift(FILETIME time, std::int64_t ticks, FILETIME& out) {
  if (time > static_cast<FILETIME>(INT64_MAX)) return false;
  std::int64_t shifted;
  if (__builtin_add_overflow(static_cast<std::int64_t>(time), ticks, &shifted) || shifted < 0) {
    return false;
  }
  out = static_cast<FILETIME>(shifted);
  return true;
}

}  // namespace

bool UtcToLocalFileTime(FILETIME utc, FILETIME& local) {
  return Shift(utc, CurrentUtcOffsetTicks(), local);
}

bool LocalToUtcFileTime(FILETIME local, FILETIME& utc) {
  return Shift(local, -CurrentUtcOffsetTicks(), utc);
}

}  // namespace platform
