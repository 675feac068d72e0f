// The value grammars of the command line: byte counts (/size, /maxthread), local date-times
// (/date) and digest names (/hash). A value that does not read is said so, never dropped: the
// caller ends the run with a line that names it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "diff/cli/param.h"

// A byte count such as "10M", "1.5K" or "1,024": digits, grouping commas, at most one point and
// an optional unit letter K, M, G, T, P or E (powers of 1024; what follows it is ignored). An
// empty text is 0. -1 when the text is not a byte count (a unit letter without a digit before it
// is none) or its value passes the signed 64-bit range.
std::int64_t GetByteValue(const wchar_t* str);

// "(min)-(max)" into sizefilter, sizemin and sizemax; an empty side is open (0), and a lower
// bound above the upper one is exchanged with it. False, with the block unchanged, when the text
// has no "-" or a side is no byte count.
bool process_sizestr(const wchar_t* sizestr, param::paramdata& param);

// A local date-time "YYYY MM DD hh mm ss mmm" with any non-digit separators, as a UTC file time.
// 0 when the text holds no year; -1 (all bits set) when the date-time is not valid.
std::int64_t GetDateValue(const wchar_t* str);

// "(start)-(end)" into datefilter, datestart and dateend; an empty side is open (0), and a start
// later than the end is exchanged with it. False, with the block unchanged, when the text has no
// "-", or a side that is not empty holds no year or a date-time that does not exist (month 13,
// hour 24, February 30, a year before 1601).
bool process_datestr(const wchar_t* datestr, param::paramdata& param);

// ORs into param.hash the bits of the digest names in `hashstr`: names are split at ",", "+",
// ";", "|" and white space and matched without regard to letter case ("Md5", "SHA256"). Returns
// the first piece that names no digest, with the block unchanged, or the whole text when it
// holds no name at all; nothing when every piece is a digest name.
std::optional<std::wstring> process_hashstr(const wchar_t* hashstr, param::paramdata& param);
