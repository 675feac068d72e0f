// Character classes and scans shared by the parts of the JSON reader (internal to the library).
#pragma once

#include <string_view>

// Whitespace between JSON tokens: space, tab, carriage return and line feed.
inline bool IsJsonWhitespace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

inline bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// The closing quote of a string whose characters start at `from`, or `end` when none comes
// before it. A backslash escapes the character after it.
const char* StringEnd(const char* from, const char* end);

// `text` without the JSON whitespace at its end.
std::string_view TrimTrailingWhitespace(std::string_view text);
