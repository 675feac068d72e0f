/*
 * One unguarded value serves the whole process, so setting it must not overlap a read on another
 * thread.
 */
#include "diff/cli/timings.h"

namespace timings {
namespace {

std::chrono::milliseconds listing_retry_pause{5000};

}  // namespace

std::chrono::milliseconds ListingRetryPause() { return listing_retry_pause; }
void SetListingRetryPause(std::chrono::milliseconds pause) { listing_retry_pause = pause; }

}  // namespace timings
