// Pauses that a run makes while it waits for the service to recover. A user's run always keeps
// the defaults; a test, or a driver that runs the whole program under faults, shortens them on
// the main thread before the mode routine starts.
#pragma once

#include <chrono>

namespace timings {

// The pause before a failed folder listing is asked for again: 5 seconds.
std::chrono::milliseconds ListingRetryPause();
void SetListingRetryPause(std::chrono::milliseconds pause);

}  // namespace timings
