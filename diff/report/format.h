// The one display format of sizes and times.
#pragma once

#include <cstdint>
#include <string>

#include "platform/filetime.h"

// "1.50KiB": the size in units of powers of 1024 with two decimals, unit name attached.
std::string bytestring(std::int64_t size);

// "YYYY/MM/DD_hh:mm:ss.mmm" in local time; "" when the time cannot be converted.
std::string filetimestr(const FILETIME& t);
// The same text appended to `out`, for a listing that writes a time per entry.
void AppendFileTime(std::string& out, const FILETIME& t);
