#include "bench/proxy/pacer.h"

#include <algorithm>
#include <thread>

namespace latency_proxy {

namespace {

// Pieces of a millisecond's worth keep the pace smooth at a cost of a thousand writes a second;
// past 256 MiB/s the pieces stop growing and simply come more often.
constexpr std::uint64_t kPiecesPerSecond = 1000;
constexpr std::size_t kLargestPiece = 256 * 1024;

// A writer late by less than this (a slow wake-up, a destination that stalled for a moment)
// catches up at full speed; later than this, the stream was idle and its schedule starts anew.
constexpr std::chrono::milliseconds kCatchUpWindow{10};

}  // namespace

Pacer::Pacer(std::uint64_t bytes_per_second)
    : rate_(static_cast<double>(bytes_per_second)),
      piece_(std::clamp<std::uint64_t>(bytes_per_second / kPiecesPerSecond, 1, kLargestPiece)),
      start_(Clock::now()) {}

std::size_t Pacer::NextPiece(std::size_t available) {
  if (rate_ == 0) return available;
  const Clock::time_point now = Clock::now();
  Clock::time_point slot = start_ + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(sent_ / rate_));
  if (now - slot > kCatchUpWindow) {
    start_ = slot = now;
    sent_ = 0;
  }
  std::this_thread::sleep_until(slot);
  return std::min(available, piece_);
}

void Pacer::Sent(std::size_t count) { sent_ += count; }

}  // namespace latency_proxy
