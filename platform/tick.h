// A monotonic millisecond clock for measuring elapsed time, and pauses.
#pragma once

#include <chrono>
#include <cstdint>

namespace platform {

// Milliseconds since an arbitrary fixed point; never goes backwards.
std::uint64_t TickCountMs();

// Pauses the calling thread for `duration`.
void Sleep(std::chrono::milliseconds duration);

}  // namespace platform
