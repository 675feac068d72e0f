#include "platform/utf8.h"

namespace platform {

bool DecodeUtf8(const unsigned char*& p, const unsigned char* end, char32_t& code) {
  const unsigned lead = *p++;
  if (lead < 0x80) {
    code = lead;
    return true;
  }
  int continuation_bytes;
  unsigned low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    continuation_bytes = 1;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    continuation_bytes = 2;
    code = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    continuation_bytes = 3;
    code = lead & 0x07;
    if (lead == 0xF0) low = 0x90;   // no overlong forms
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return false;
  }
  for (int i = 0; i < continuation_bytes; ++i) {
    if (p == end || *p < low || *p > high) return false;
    code = (code << 6) | (*p++ & 0x3F);
    low = 0x80;
    high = 0xBF;
  }
  return true;
}

char* WriteUtf8(char32_t code, char* out) {
  const int continuation_bytes = Utf8Length(code) - 1;
  static constexpr unsigned char kLead[] = {0, 0xC0, 0xE0, 0xF0};
  *out++ = static_cast<char>(kLead[continuation_bytes] | (code >> (6 * continuation_bytes)));
  for (int shift = 6 * (continuation_bytes - 1); shift >= 0; shift -= 6) {
    *out++ = static_cast<char>(0x80 | ((code >> shift) & 0x3F));
  }
  return out;
}

void AppendUtf8(char32_t code, std::string& out) {
  char bytes[4];
  out.append(bytes, WriteUtf8(code, bytes));
}

namespace {

// A surrogate (JSON may carry a lone one) or a value beyond Unicode has no UTF-8 form.
char32_t Encodable(wchar_t c) {
  const auto code = static_cast<char32_t>(c);
  return (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF ? kReplacementCharacter : code;
}

}  // namespace

// The text is written in place, a byte per character while it is ASCII, as most texts are; from
// its first other character on, the rest is measured, so that `out` grows by just the room it
// needs: a long listing converts hundreds of thousands of texts.
void AppendWideAsUtf8(std::wstring_view text, std::string& out) {
  const std::size_t start = out.size();
  out.resize(start + text.size());
  std::size_t ascii = 0;
  for (; ascii < text.size() && static_cast<char32_t>(text[ascii]) < 0x80; ++ascii) {
    out[start + ascii] = static_cast<char>(text[ascii]);
  }
  if (ascii == text.size()) return;
  const std::wstring_view rest = text.substr(ascii);
  std::size_t length = text.size();
  for (const wchar_t c : rest) {
    if (static_cast<char32_t>(c) >= 0x80) length += Utf8Length(Encodable(c)) - 1;
  }
  out.resize(start + length);
  char* at = out.data() + start + ascii;
  for (const wchar_t c : rest) {
    if (static_cast<char32_t>(c) < 0x80) {
      *at++ = static_cast<char>(c);
    } else {
      at = WriteUtf8(Encodable(c), at);
    }
  }
}

}  // namespace platform
