// What hashing shows: the progress line while data flows in, and the digest text at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "diff/hash/hash_filter.h"
#include "diff/hash/hash_kind.h"

// "<counter>/<total> hash check:<name>\n", shown before a file is hashed.
std::string HashCheckLine(std::size_t counter, std::size_t total, const std::wstring& name);

// "<processed> / <size> bytes (<percent> %) processed...(<speed> MiB/sec)\r", numbers in the
// locale's format. A size of 0 shows 100 %, and no time elapsed shows no speed, rather than a
// division by zero.
std::string ProgressLine(std::int64_t processed, std::int64_t size, std::uint64_t elapsed_ms);

// "\n", then for each kind of the mask, in the order of HashFilter::kHashKinds, its label ("MD5:"),
// the lower-case hexadecimal digest and "\n"; of a flushed filter.
std::wstring HashText(HashFilter::hashfilter& filter, std::uint32_t mask);

// The digest of `kind` in a hash text that HashText made, as lower-case hexadecimal; empty when the
// text has no line of that kind.
std::string DigestOf(const std::wstring& hashtext, const HashFilter::HashKind& kind);
