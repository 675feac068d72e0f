#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/filetime.h"

namespace platform {
namespace {

// The offset last asked for, with the TZ text and the minute it was asked for in.
struct CachedOffset {
  bool tz_set = false;
  std::string tz;
  std::time_t minute = -1;
  std::int64_t ticks = 0;

  bool Holds(const char* tz_now, std::time_t minute_now) const {
    return minute == minute_now && tz_set == (tz_now != nullptr) && (!tz_set || tz == tz_now);
  }
};

// The offset from UTC in force now, in ticks; positive east of Greenwich. Asking the C library
// reads TZ again and, without TZ, looks at /etc/localtime once more: a system call per time
// shown. So the offset is kept per thread and asked for again only when TZ's text changed
// (a change within the process is seen) or another minute began (so is a change of season).
std::int64_t CurrentUtcOffsetTicks() {
  thread_local CachedOffset cached;
  const char* tz = std::getenv("TZ");
  const std::time_t now = std::time(nullptr);
  if (!cached.Holds(tz, now / 60)) {
    tzset();
    std::tm local{};
    localtime_r(&now, &local);
    const std::int64_t seconds = local.tm_gmtoff;
    cached = {tz != nullptr, tz ? tz : "", now / 60,
              seconds * static_cast<std::int64_t>(kTicksPerSecond)};
  }
  return cached.ticks;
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
