// The waits of a download and of the connections kept between downloads: part of a client
// object's settings (api/client_settings.h). Internal.
#pragma once

#include <chrono>
#include <cstdint>

// The defaults are the waits that users always get.
struct DownloadTimings {
  // The pause before a range whose request failed is asked for again.
  std::chrono::milliseconds retry_pause{10'000};
  // How long a file may go without a byte on any of its connections. Bytes that keep arriving,
  // however slowly, keep it going.
  std::chrono::milliseconds silence{180'000};
  // The slowest average rate, in bytes per second, that a file may take beyond the silence: a
  // file of n bytes is abandoned after silence + n / slowest_rate seconds, so that a trickle
  // cannot hold a run for ever.
  std::int64_t slowest_rate = 16 << 10;
  // A kept connection idle for longer is closed instead of being used again.
  std::chrono::milliseconds pool_idle{30'000};
};
