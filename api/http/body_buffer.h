// Reading a response body into its vector as the bytes arrive. Internal.
#pragma once

#include <cstdint>
#include <vector>

#include "api/http/byte_source.h"

// An `end` that no body reaches: read until the source ends.
inline constexpr std::uint64_t kUntilTheEnd = UINT64_MAX;

// Appends bytes from `source` to `body` until `body` holds `end` bytes in all or the source ends.
// True when `end` was reached; `body` then holds exactly the bytes that arrived either way. The
// vector grows ahead of the bytes received by 1 MiB or by as much as it already holds, whichever
// is more, never beyond `end`: a length announced but never sent claims no memory, and a large
// body is still read in place with few moves. An `end` of at most 64 MiB is reserved whole at
// the first step (its pages are touched only as the vector grows), so such a body never moves.
bool AppendUpTo(ByteSource& source, std::vector<char>& body, std::uint64_t end);
