// Decoding of UTF-8, one sequence at a time, for the conversions that treat ill-formed input each
// in their own way.
#pragma once

#include <string>

namespace platform {

// Decodes the sequence that starts at `p` (before `end`) and advances `p` past it. A well-formed
// sequence gives true and its code point in `code`. An ill-formed one gives false and advances
// past its longest well-formed prefix (at least one byte), so that decoding resynchronises on the
// next byte that can start a sequence. Surrogates, overlong forms and code points above U+10FFFF
// are ill-formed.
bool DecodeUtf8(const unsigned char*& p, const unsigned char* end, char32_t& code);

// Appends the UTF-8 bytes of `code` (at most U+10FFFF) to `out`, as they are: the caller decides
// what becomes of a surrogate.
void AppendUtf8(char32_t code, std::string& out);

}  // namespace platform
