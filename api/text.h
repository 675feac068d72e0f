// Conversions between the library's narrow UTF-8 strings and wide strings (UTF-32 code points in
// wchar_t). Ill-formed input never fails: each ill-formed part becomes U+FFFD.
#pragma once

#include <string>

#include "api/export.h"

KUMULO_EXPORT std::string WideChartoUTF8(const std::wstring& str);
KUMULO_EXPORT std::wstring UTF8toWideChar(const std::string& str);
