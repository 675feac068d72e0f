#include "platform/local_name.h"

#include "platform/utf8.h"

namespace platform {

namespace {

constexpr wchar_t kEscapeBase = 0xDC00;

bool IsEscapedByte(wchar_t c) { return c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF; }

}  // namespace

std::wstring LocalNameToWide(std::string_view bytes) {
  std::wstring out;
  out.reserve(bytes.size());
  auto p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto end = p + bytes.size();
  while (p < end) {
    if (*p < 0x80) {
      out.push_back(static_cast<wchar_t>(*p++));
      continue;
    }
    const unsigned char* start = p;
    char32_t code;
    if (DecodeUtf8(p, end, code)) {
      out.push_back(static_cast<wchar_t>(code));
    } else {
      for (; start < p; ++start) out.push_back(static_cast<wchar_t>(kEscapeBase + *start));
    }
  }
  return out;
}

std::string WideToLocalName(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (const wchar_t c : text) {
    if (IsEscapedByte(c)) {
      out.push_back(static_cast<char>(c - kEscapeBase));
    } else {
      AppendUtf8(static_cast<char32_t>(c), out);
    }
  }
  return out;
}

}  // namespace platform
