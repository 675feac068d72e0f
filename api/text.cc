#include "api/text.h"

#include "platform/utf8.h"

std::string WideChartoUTF8(const std::wstring& str) {
  std::string out;
  platform::AppendWideAsUtf8(str, out);
  return out;
}

std::wstring UTF8toWideChar(const std::string& str) {
  // Never more characters than bytes.
  std::wstring out(str.size(), L'\0');
  wchar_t* at = out.data();
  auto p = reinterpret_cast<const unsigned char*>(str.data());
  const auto end = p + str.size();
  while (p < end) {
    if (*p < 0x80) {
      *at++ = static_cast<wchar_t>(*p++);
      continue;
    }
    char32_t code;
    // An ill-formed sequence yields one U+FFFD for its longest well-formed prefix.
    if (!platform::DecodeUtf8(p, end, code)) code = platform::kReplacementCharacter;
    *at++ = static_cast<wchar_t>(code);
  }
  out.resize(at - out.data());
  return out;
}
