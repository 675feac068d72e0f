// The size and date filter that both searches apply to every matched entry.
#pragma once

#include <cstdint>

#include "diff/cli/param.h"

// False when the date filter (bounds inclusive, UTC) or the size filter (bounds inclusive, 0 is
// open) of `param` drops an entry of this size and modification time.
bool PassesSizeAndDateFilter(const param::paramdata& param, std::int64_t size, FILETIME mtime);
