// Character classes and scans shared by the parts of the JSON reader (internal to the library).
#pragma once

// Whitespace between JSON tokens: space, tab, carriage return and line feed.
inline bool IsJsonWhitespace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

inline bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }
