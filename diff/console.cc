#include "diff/console.h"

#include <cstdarg>

#include "api/client.h"

namespace {

// An empty view may point nowhere, and fwrite must not be handed a null pointer.
void Write(std::FILE* stream, std::string_view utf8) {
  if (!utf8.empty()) std::fwrite(utf8.data(), 1, utf8.size(), stream);
}

}  // namespace

void WriteOut(std::string_view utf8) { Write(stdout, utf8); }
void WriteOut(const std::wstring& text) { Write(stdout, WideChartoUTF8(text)); }
void WriteErr(std::string_view utf8) { Write(stderr, utf8); }
void WriteErr(const std::wstring& text) { Write(stderr, WideChartoUTF8(text)); }

void PrintErr(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
}
