#include "api/text.h"

#include <string_view>

#include "platform/utf8.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// A surrogate (JSON may carry a lone one) or a value beyond Unicode has no UTF-8 form.
char32_t Encodable(wchar_t c) {
  const auto code = static_cast<char32_t>(c);
  return (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF ? kReplacement : code;
}

}  // namespace

// The text is written in place, a byte per character while it is ASCII, as most texts are; from
// its first other character on, the rest is measured, so that the result takes just the room it
// needs: a long listing converts hundreds of thousands of texts.
std::string WideChartoUTF8(const std::wstring& str) {
  std::string out(str.size(), '\0');
  std::size_t ascii = 0;
  for (; ascii < str.size() && static_cast<char32_t>(str[ascii]) < 0x80; ++ascii) {
    out[ascii] = static_cast<char>(str[ascii]);
  }
  if (ascii == str.size()) return out;
  const std::wstring_view rest = std::wstring_view(str).substr(ascii);
  std::size_t length = str.size();
  for (const wchar_t c : rest) {
    if (static_cast<char32_t>(c) >= 0x80) length += platform::Utf8Length(Encodable(c)) - 1;
  }
  out.resize(length);
  char* at = out.data() + ascii;
  for (const wchar_t c : rest) {
    if (static_cast<char32_t>(c) < 0x80) {
      *at++ = static_cast<char>(c);
    } else {
      at = platform::WriteUtf8(Encodable(c), at);
    }
  }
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
    if (!platform::DecodeUtf8(p, end, code)) code = kReplacement;
    *at++ = static_cast<wchar_t>(code);
  }
  out.resize(at - out.data());
  return out;
}
