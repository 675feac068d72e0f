// The waits of a download and of the connections kept between downloads. Internal: users always
// get these values; the library's own tests and test drivers that link its objects shorten them
// in-process before a download starts.
#pragma once

#include <chrono>

struct DownloadTimings {
  // Between the starts of further workers (the first starts at once).
  std::chrono::milliseconds stagger{5'000};
  // A worker's pause before it repeats a failed request.
  std::chrono::milliseconds retry_pause{10'000};
  // The master's longest wait for any worker result before it stops every worker.
  std::chrono::milliseconds master_timeout{180'000};
  // A kept connection idle for longer is closed instead of being used again.
  std::chrono::milliseconds pool_idle{30'000};
};

// Read by the thread that starts a download (or takes a kept connection), when it starts; set it
// before, from that thread.
inline DownloadTimings download_timings;
