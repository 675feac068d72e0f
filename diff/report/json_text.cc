#include "diff/report/json_text.h"

#include <cstdio>

#include "api/client.h"

namespace {

// Where kumulo_file_item.h keeps a lone surrogate of a remote name: beyond Unicode.
constexpr wchar_t kLoneSurrogateBase = 0x110000;

std::string Escape(unsigned value) {
  char escape[8];
  std::snprintf(escape, sizeof escape, "\\u%04x", value);
  return escape;
}

// The escape of a code point that UTF-8 cannot carry, or nothing for one that it can.
std::string EscapeOfNonScalar(wchar_t c) {
  if (c >= 0xD800 && c <= 0xDFFF) return Escape(c);
  if (c >= kLoneSurrogateBase && c <= kLoneSurrogateBase + 0x7FF) {
    return Escape(0xD800 + (c - kLoneSurrogateBase));
  }
  if (c > 0x10FFFF || c < 0) return Escape(0xFFFD);
  return "";
}

}  // namespace

std::string JsonString(const std::wstring& text) {
  std::string json = "\"";
  std::wstring run;  // characters that go out as UTF-8 as they are
  const auto flush = [&] {
    json += WideChartoUTF8(run);
    run.clear();
  };
  for (const wchar_t c : text) {
    std::string escape;
    if (c == L'"' || c == L'\\') {
      escape = std::string("\\") + static_cast<char>(c);
    } else if (c == L'\n') {
      escape = "\\n";
    } else if (c == L'\r') {
      escape = "\\r";
    } else if (c == L'\t') {
      escape = "\\t";
    } else if (c >= 0 && c < 0x20) {
      escape = Escape(c);
    } else {
      escape = EscapeOfNonScalar(c);
    }
    if (escape.empty()) {
      run += c;
    } else {
      flush();
      json += escape;
    }
  }
  flush();
  return json + "\"";
}

std::string JsonTime(FILETIME time) {
  platform::CalendarTime fields;
  if (!platform::FileTimeToCalendar(time, fields)) return "null";
  char text[40];
  std::snprintf(text, sizeof text, "\"%04d-%02d-%02dT%02d:%02d:%02d.%03dZ\"", fields.year,
                fields.month, fields.day, fields.hour, fields.minute, fields.second,
                fields.millisecond);
  return text;
}
