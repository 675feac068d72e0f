#include "diff/report/format.h"

#include <cstdio>
#include <sstream>

std::string bytestring(std::int64_t size) {
  static constexpr const char* kUnits[] = {"Byte", "KiB", "MiB", "GiB", "TiB",
                                           "PiB",  "EiB", "ZiB", "YiB"};
  double value = static_cast<double>(size);
  int unit = 0;
  while (value > 1024.0) {
    value *= 0.0009765625;
    ++unit;
  }
  std::ostringstream text;
  text.setf(std::ios::fixed);
  text.precision(2);
  text << value << kUnits[unit];
  return text.str();
}

std::string filetimestr(const FILETIME& t) {
  FILETIME local;
  platform::CalendarTime fields;
  if (!platform::UtcToLocalFileTime(t, local) || !platform::FileTimeToCalendar(local, fields)) {
    return "";
  }
  char text[32];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d_%02d:%02d:%02d.%03d", fields.year, fields.month,
                fields.day, fields.hour, fields.minute, fields.second, fields.millisecond);
  return text;
}
