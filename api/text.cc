#include "api/text.h"

#include "platform/utf8.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// A surrogate (JSON may carry a lone one) or a value beyond Unicode has no UTF-8 form.
char32_t Encodable(char32_t c) {
  return (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF ? kReplacement : c;
}

}  // namespace

std::string WideChartoUTF8(const std::wstring& str) {
  std::string out;
  out.reserve(str.size());
  for (wchar_t c : str) {
    if (c >= 0 && c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      platform::AppendUtf8(Encodable(static_cast<char32_t>(c)), out);
    }
  }
  return out;
}

std::wstring UTF8toWideChar(const std::string& str) {
  std::wstring out;
  out.reserve(str.size());
  auto p = reinterpret_cast<const unsigned char*>(str.data());
  const auto end = p + str.size();
  while (p < end) {
    if (*p < 0x80) {
      out.push_back(static_cast<wchar_t>(*p++));
      continue;
    }
    char32_t code;
    // An ill-formed sequence yields one U+FFFD for its longest well-formed prefix.
    if (!platform::DecodeUtf8(p, end, code)) code = kReplacement;
    out.push_back(static_cast<wchar_t>(code));
  }
  return out;
}
