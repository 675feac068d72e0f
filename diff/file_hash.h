// Digests of one local file, read through the hashing stream.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "diff/hash_kind.h"

// The hash text of the file at `absolutepath` (backslash form): "\n", then for each kind of the
// mask, in the order MD5, SHA1, SHA256, SHA384, SHA512, RIPEMD160, its label, ":", the lower-case
// hexadecimal digest and "\n". Writes progress lines to standard error as it reads; `size` serves
// only them. When the file cannot be opened or read to its end, writes "cannot read " with the
// path and the system's reason to standard error and returns nothing: a failure is never a
// digest. A digest that fails (an algorithm missing from the crypto library) gives "cannot hash "
// with the path, and nothing. Main thread (it writes to standard error).
std::optional<std::wstring> FileHash(std::wstring absolutepath, std::int64_t size,
                                     HashFilter::Hash hashtype);
