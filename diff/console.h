// KumuloDiff's writes to standard output and standard error. Everything written is UTF-8; wide
// text is converted where it is written, and every write on one stream goes through one C stream.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

void WriteOut(std::string_view utf8);
void WriteOut(const std::wstring& text);
void WriteErr(std::string_view utf8);
void WriteErr(const std::wstring& text);

// printf-style line on standard error (numbers use the locale's decimal separator).
void PrintErr(const char* format, ...) __attribute__((format(printf, 1, 2)));
