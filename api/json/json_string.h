// How a string's text, as written between its quotes, is decoded (internal to the library).
#pragma once

#include <string>

// The decoded text of `content`: escapes replaced, other bytes decoded from UTF-8 (ill-formed
// parts become U+FFFD), a surrogate pair written as two \u escapes joined into one code point,
// and a lone surrogate kept as it is. An unknown escape, or a \u without four hexadecimal digits
// before the closing quote, gives an empty string; without a closing quote (`terminated` false)
// a \u cut short by the end of the text keeps the digits it has.
std::wstring DecodeJsonString(const std::string& content, bool terminated);
