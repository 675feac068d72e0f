// The value grammars of the command line: byte counts (/size, /maxthread), local date-times
// (/date) and digest names (/hash). None of them reports an error; what cannot be read leaves
// its filter off or its mask unchanged.
#pragma once

#include <cstdint>

#include "diff/cli/param.h"

// A byte count such as "10M", "1.5K" or "1,024": digits, grouping commas, at most one point and
// an optional unit letter K, M, G, T, P or E (powers of 1024; what follows it is ignored). An
// empty text is 0. -1 when the text is not a byte count or its value passes the signed 64-bit
// range.
std::int64_t GetByteValue(const wchar_t* str);

// "(min)-(max)" into sizefilter, sizemin and sizemax; an empty side is open (0).
void process_sizestr(wchar_t* sizestr, param::paramdata& param);

// A local date-time "YYYY MM DD hh mm ss mmm" with any non-digit separators, as a UTC file time.
// 0 when the text holds no year; -1 (all bits set) when the date-time is not valid.
std::int64_t GetDateValue(const wchar_t* str);

// "(start)-(end)" into datefilter, datestart and dateend.
void process_datestr(wchar_t* datestr, param::paramdata& param);

// ORs the digest bits of every name found in `hashstr` ("md5" or "MD5", "sha1" or "SHA1", ...).
void process_hashstr(const wchar_t* hashstr, param::paramdata& param);
