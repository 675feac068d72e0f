#include "api/text.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(char32_t c, std::string& out) {
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = kReplacement;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Decodes one sequence that starts with a non-ASCII lead byte at `p` and advances `p` past it.
// An ill-formed sequence yields one U+FFFD for its longest well-formed prefix (at least one
// byte), so the decoder resynchronises on the next byte that can start a sequence.
char32_t DecodeSequence(const unsigned char*& p, const unsigned char* end) {
  const unsigned lead = *p++;
  int continuation_bytes;
  char32_t code;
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
    return kReplacement;
  }
  for (int i = 0; i < continuation_bytes; ++i) {
    if (p == end || *p < low || *p > high) return kReplacement;
    code = (code << 6) | (*p++ & 0x3F);
    low = 0x80;
    high = 0xBF;
  }
  return code;
}

}  // namespace

std::string WideChartoUTF8(const std::wstring& str) {
  std::string out;
  out.reserve(str.size());
  for (wchar_t c : str) AppendUtf8(static_cast<char32_t>(c), out);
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
    } else {
      out.push_back(static_cast<wchar_t>(DecodeSequence(p, end)));
    }
  }
  return out;
}
