// A monotonic millisecond clock for measuring elapsed time.
#pragma once

#include <cstdint>

namespace platform {

// Milliseconds since an arbitrary fixed point; never goes backwards.
std::uint64_t TickCountMs();

}  // namespace platform
