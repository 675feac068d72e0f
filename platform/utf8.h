// Decoding of UTF-8, one sequence at a time, for the conversions that treat ill-formed input each
// in their own way.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// What an ill-formed part of a text becomes: U+FFFD.
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Decodes the sequence that starts at `p` (before `end`) and advances `p` past it. A well-formed
// sequence gives true and its code point in `code`. An ill-formed one gives false and advances
// past its longest well-formed prefix (at least one byte), so that decoding resynchronises on the
// next byte that can start a sequence. Surrogates, overlong forms and code points above U+10FFFF
// are ill-formed.
bool DecodeUtf8(const unsigned char*& p, const unsigned char* end, char32_t& code);

// How many UTF-8 bytes `code` (at most U+10FFFF) takes: 1 to 4.
inline int Utf8Length(char32_t code) {
  return code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
}

// Writes the UTF-8 bytes of `code` (at most U+10FFFF) at `out`, as they are (the caller decides
// what becomes of a surrogate), and returns the place after them.
char* WriteUtf8(char32_t code, char* out);

// Appends the UTF-8 bytes of `code` (at most U+10FFFF) to `out`, as WriteUtf8 writes them.
void AppendUtf8(char32_t code, std::string& out);

// Appends wide text (UTF-32 code points in wchar_t) to `out` as UTF-8; a surrogate or a value
// beyond Unicode, which have no UTF-8 form, becomes U+FFFD.
void AppendWideAsUtf8(std::wstring_view text, std::string& out);

}  // namespace platform
