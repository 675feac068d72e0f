/*
 * Carries disk names through wide text without loss: whatever DecodeUtf8 rejects becomes a
 * surrogate, which it never yields, so WideToLocalName can tell escaped bytes from decoded
 * characters.
 */
#include "platform/local_name.h"

#include "platform/utf8.h"

namespace platform {

namespace {

constexpr wchar_t kEscapeBase = 0xDC00;

// Bytes below 0x80 always decode, so no escape lies under U+DC80.
bool IsEscapedByte(wchar_t c) { return c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF; }

}  // namespace

// Never more characters than bytes: the text is written in place and cut to its length.
std::wstring LocalNameToWide(std::string_view bytes) {
  std::wstring out(bytes.size(), L'\0');
  wchar_t* at = out.data();
  auto p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto end = p + bytes.size();
  while (p < end) {
    if (*p < 0x80) {
      *at++ = static_cast<wchar_t>(*p++);
      continue;
    }
    const unsigned char* start = p;
    char32_t code;
    if (DecodeUtf8(p, end, code)) {
      *at++ = static_cast<wchar_t>(code);
    } else {
      // A failed decode may have consumed several bytes: E2 82 before an ASCII letter gives U+DCE2
      // U+DC82, and the letter is read next.
      for (; start < p; ++start) *at++ = static_cast<wchar_t>(kEscapeBase + *start);
    }
  }
  out.resize(static_cast<std::size_t>(at - out.data()));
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
