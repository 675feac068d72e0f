// Reading a response body into its vector as the bytes arrive. Internal.
#pragma once

#include <cstdint>
#include <vector>

#include "api/byte_source.h"

// Appends bytes from `source` to `body` until `body` holds `end` bytes in all or the source ends;
// `end` may be kUntilTheEnd. True when `end` was reached. `body` then holds exactly the bytes that
// arrived. The vector grows ahead of the bytes received by at most 1 MiB or as much as it already
// holds, whichever is more, so that a length announced but never sent claims no memory, while a
// large body is read in place with few moves.
bool AppendUpTo(ByteSource& source, std::vector<char>& body, std::uint64_t end);

inline constexpr std::uint64_t kUntilTheEnd = UINT64_MAX;
