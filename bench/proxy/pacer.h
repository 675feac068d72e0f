// Keeps one direction of a connection to a rate in bytes per second, as a path of that bandwidth
// would: writes go in small pieces (about a millisecond's worth) spread evenly in time. The
// schedule counts every byte since the stream last stood idle, so a long transfer keeps the rate
// however late single wake-ups are; a stream idle for longer than the catch-up window starts a
// new schedule instead of sending what it missed as one burst.
//
// Threads: one, the writer of that direction.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace latency_proxy {

class Pacer {
 public:
  using Clock = std::chrono::steady_clock;

  // A rate of 0 leaves the stream unpaced.
  explicit Pacer(std::uint64_t bytes_per_second);

  // Waits until the next piece may go and returns its size: `available`, or less when paced.
  std::size_t NextPiece(std::size_t available);
  // `count` bytes of that piece went out.
  void Sent(std::size_t count);

 private:
  const double rate_;
  const std::size_t piece_;
  Clock::time_point start_;  // when the current schedule began
  std::uint64_t sent_ = 0;   // bytes sent since then
};

}  // namespace latency_proxy
