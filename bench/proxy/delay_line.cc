#include "bench/proxy/delay_line.h"

#include <algorithm>

namespace latency_proxy {

// The ring is left uninitialised: a short connection then touches only the pages it uses.
DelayLine::DelayLine(std::size_t capacity, std::size_t max_pieces)
    : capacity_(capacity),
      max_pieces_(max_pieces),
      ring_(std::make_unique_for_overwrite<char[]>(capacity)) {}

bool DelayLine::FullLocked() const {
  return committed_ - consumed_ == capacity_ || pieces_.size() >= max_pieces_;
}

std::span<char> DelayLine::FreeSpace(std::size_t most) {
  std::unique_lock lock(lock_);
  room_.wait(lock, [this] { return aborted_ || !FullLocked(); });
  if (aborted_) return {};
  const std::size_t start = committed_ % capacity_;
  const std::size_t free = capacity_ - (committed_ - consumed_);
  return {ring_.get() + start, std::min({most, free, capacity_ - start})};
}

void DelayLine::Commit(std::size_t count, Clock::time_point due) {
  {
    std::lock_guard lock(lock_);
    if (aborted_) return;
    committed_ += count;
    // Reads stamped alike (all of them when there is no delay) make one piece, which keeps the
    // count of pieces down without moving any byte's time.
    if (!pieces_.empty() && pieces_.back().due == due) {
      pieces_.back().end = committed_;
    } else {
      pieces_.push_back({committed_, due});
    }
  }
  arrivals_.notify_one();
}

void DelayLine::Finish() {
  {
    std::lock_guard lock(lock_);
    finished_ = true;
  }
  arrivals_.notify_one();
}

std::span<const char> DelayLine::DueSpanLocked(Clock::time_point now) const {
  const std::size_t start = consumed_ % capacity_;
  const std::size_t contiguous = capacity_ - start;
  std::uint64_t end = consumed_;
  for (const Piece& piece : pieces_) {
    if (piece.due > now || end - consumed_ >= contiguous) break;
    end = piece.end;
  }
  return {ring_.get() + start,
          static_cast<std::size_t>(std::min<std::uint64_t>(end - consumed_, contiguous))};
}

std::span<const char> DelayLine::DueBytes() {
  std::unique_lock lock(lock_);
  while (!aborted_) {
    if (pieces_.empty()) {
      if (finished_) break;
      arrivals_.wait(lock);
      continue;
    }
    const Clock::time_point now = Clock::now();
    // Stamps never go back, so the first piece is the first due. An arrival or an abort ends
    // the wait early, and the loop looks again.
    if (pieces_.front().due > now) {
      arrivals_.wait_until(lock, pieces_.front().due);
      continue;
    }
    return DueSpanLocked(now);
  }
  return {};
}

void DelayLine::Consume(std::size_t count) {
  {
    std::lock_guard lock(lock_);
    consumed_ += count;
    while (!pieces_.empty() && pieces_.front().end <= consumed_) pieces_.pop_front();
  }
  room_.notify_one();
}

void DelayLine::Abort() {
  {
    std::lock_guard lock(lock_);
    aborted_ = true;
  }
  room_.notify_all();
  arrivals_.notify_all();
}

}  // namespace latency_proxy
