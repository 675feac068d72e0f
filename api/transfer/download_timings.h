// The waits of a download and of the connections kept between downloads: part of a client
// object's settings (api/client_settings.h). Internal.
#pragma once

#include <chrono>
#include <cstdint>

// The defaults are the waits that users always get.
struct DownloadTimings {
  // Between the starts of further workers (the first starts at once).
  std::chrono::milliseconds stagger{5'000};
  // A worker's pause before it repeats a failed request.
  std::chrono::milliseconds retry_pause{10'000};
  // How long the master waits while no byte arrives on any of the download's connections before
  // it stops every worker. Bytes that keep arriving, however slowly, keep the download going.
  std::chrono::milliseconds master_timeout{180'000};
  // The slowest average rate, in bytes per second, that a download may take beyond the master's
  // time-out: a file of n bytes is abandoned after master_timeout + n / slowest_rate seconds,
  // so that a trickle cannot hold a run for ever.
  std::int64_t slowest_rate = 16 << 10;
  // A kept connection idle for longer is closed instead of being used again.
  std::chrono::milliseconds pool_idle{30'000};
};
