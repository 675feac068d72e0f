// What hashing shows: the line before a file is hashed, and the digest text at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "diff/hash/hash_filter.h"
#include "diff/hash/hash_kind.h"

// "<counter>/<total> hash check:<name>\n", shown before a file is hashed.
std::string HashCheckLine(std::size_t counter, std::size_t total, const std::wstring& name);

// "\n", then for each kind of the mask, in the order of HashFilter::kHashKinds, its label ("MD5:"),
// the lower-case hexadecimal digest and "\n"; of a flushed filter.
std::wstring HashText(HashFilter::hashfilter& filter, std::uint32_t mask);

// The digest of `kind` in a hash text that HashText made, as lower-case hexadecimal; empty when the
// text has no line of that kind.
std::string DigestOf(const std::wstring& hashtext, const HashFilter::HashKind& kind);
