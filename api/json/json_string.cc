#include "api/json/json_string.h"

#include <optional>
#include <string_view>

#include "api/text.h"

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads the digits of a \u escape at `at`. Fewer than four digits are accepted only where the
// text itself ends; anything else that interrupts them spoils the escape.
std::optional<char32_t> ReadHexUnit(std::string_view content, size_t& at, bool terminated) {
  char32_t unit = 0;
  for (int digits = 0; digits < 4; ++digits, ++at) {
    if (at == content.size()) return terminated ? std::nullopt : std::optional(unit);
    const int value = HexValue(content[at]);
    if (value < 0) return std::nullopt;
    unit = unit * 16 + value;
  }
  return unit;
}

std::optional<wchar_t> SimpleEscape(char c) {
  switch (c) {
    case '"':
      return L'"';
    case '\\':
      return L'\\';
    case '/':
      return L'/';
    case 'b':
      return L'\b';
    case 'f':
      return L'\f';
    case 'n':
      return L'\n';
    case 'r':
      return L'\r';
    case 't':
      return L'\t';
    default:
      return std::nullopt;
  }
}

// A high surrogate followed at once by a low one stands for a single code point. Decoded UTF-8
// never yields a surrogate, so one at the end of `out` came from the escape just before.
void AppendUnit(char32_t unit, std::wstring& out) {
  const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
  if (low && !out.empty() && out.back() >= 0xD800 && out.back() <= 0xDBFF) {
    out.back() = static_cast<wchar_t>(0x10000 + ((out.back() - 0xD800) << 10) + (unit - 0xDC00));
  } else {
    out.push_back(static_cast<wchar_t>(unit));
  }
}

void AppendUtf8Run(std::string_view run, std::wstring& out) {
  if (!run.empty()) out += UTF8toWideChar(std::string(run));
}

}  // namespace

std::wstring DecodeJsonString(const std::string& content, bool terminated) {
  size_t backslash = content.find('\\');
  if (backslash == std::string::npos) return UTF8toWideChar(content);
  const std::string_view text = content;
  std::wstring out;
  size_t at = 0;
  while (backslash != std::string::npos) {
    AppendUtf8Run(text.substr(at, backslash - at), out);
    at = backslash + 1;
    if (at == text.size()) return {};  // the text ends inside the escape
    const char kind = text[at++];
    if (kind == 'u') {
      const std::optional<char32_t> unit = ReadHexUnit(text, at, terminated);
      if (!unit) return {};
      AppendUnit(*unit, out);
    } else if (const std::optional<wchar_t> plain = SimpleEscape(kind)) {
      out.push_back(*plain);
    } else {
      return {};  // an unknown escape spoils the whole string
    }
    backslash = text.find('\\', at);
  }
  AppendUtf8Run(text.substr(at), out);
  return out;
}
