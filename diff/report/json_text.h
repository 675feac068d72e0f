// The pieces of KumuloDiff's JSON output: texts as JSON strings, times as ISO 8601 texts.
#pragma once

#include <string>

#include "platform/filetime.h"

// `text` as a JSON string, quotes included, in UTF-8. '"', '\' and the control characters are
// escaped as JSON does ("\n", "\u001b"), and so is every code point that is no Unicode scalar
// value, so that the output is always valid UTF-8: a byte of a local name that is not UTF-8
// (kept as U+DC00 + the byte, see platform/local_name.h) becomes "\udcXX", the escape that
// Python's surrogateescape reads back as that byte; a lone surrogate of a remote name (kept as
// 0x110000 + its distance from U+D800) becomes its own escape.
std::string JsonString(const std::wstring& text);

// "2014-01-15T00:00:00.000Z": the UTC time to the millisecond, as a JSON string with its quotes;
// null for a time that has no calendar date.
std::string JsonTime(FILETIME time);
