// Names on a local disk as wide text and back. A Linux name is any bytes but "/" and NUL, not
// always UTF-8, so the wide form keeps every byte: names that differ stay different.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The wide text of a name or path as the disk holds it: UTF-8 sequences become their code
// points, and every byte that is not part of a well-formed sequence becomes a code point of its
// own, U+DC00 + the byte (U+DC80..U+DCFF, which UTF-8 never yields). Written out through
// WideChartoUTF8, such a code point shows as U+FFFD.
std::wstring LocalNameToWide(std::string_view bytes);

// The bytes that LocalNameToWide made `text` from: each escaped byte back to itself, everything
// else as UTF-8. Only for what a user typed (a base path); the texts of entries found on disk are
// never turned back into paths.
std::string WideToLocalName(std::wstring_view text);

}  // namespace platform
