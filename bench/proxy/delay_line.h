// One direction of a relayed connection as a delay line: the bytes read from one socket wait in a
// ring of fixed capacity until the moment stamped on them, then go to the other socket. The ring
// is bounded, so a full line stops its reader and the sender's TCP window closes behind it.
//
// Threads: one producer (the thread that reads the source) and one consumer (the thread that
// writes the destination) use a line at once; Abort may come from any thread. The producer fills
// the span FreeSpace returned and the consumer sends the span DueBytes returned without holding
// the line's lock: the two spans never overlap.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>

namespace latency_proxy {

class DelayLine {
 public:
  using Clock = std::chrono::steady_clock;

  // At most `capacity` bytes wait at once, in at most `max_pieces` pieces of distinct stamps.
  DelayLine(std::size_t capacity, std::size_t max_pieces);
  DelayLine(const DelayLine&) = delete;
  DelayLine& operator=(const DelayLine&) = delete;

  // Producer. Waits until the line has room and returns up to `most` bytes of it to read into;
  // empty once the line was aborted.
  std::span<char> FreeSpace(std::size_t most);
  // Queues the first `count` bytes of the span FreeSpace returned, to be sent at `due`. Stamps
  // never go back in time.
  void Commit(std::size_t count, Clock::time_point due);
  // The stream has ended: nothing more will be committed.
  void Finish();

  // Consumer. Waits until bytes are due and returns the next of them in order (a contiguous part
  // of the ring); empty when the line is done: finished with everything delivered, or aborted.
  std::span<const char> DueBytes();
  // The first `count` bytes of the span DueBytes returned were sent.
  void Consume(std::size_t count);

  // Any thread. Drops whatever waits and ends both sides' waits at once; final.
  void Abort();

 private:
  struct Piece {
    std::uint64_t end;  // stream offset just past the piece's last byte
    Clock::time_point due;
  };

  bool FullLocked() const;
  // The span from the next byte to send to the end of the last piece due at `now`.
  std::span<const char> DueSpanLocked(Clock::time_point now) const;

  const std::size_t capacity_;
  const std::size_t max_pieces_;
  const std::unique_ptr<char[]> ring_;

  std::mutex lock_;
  std::condition_variable room_;      // bytes left the line, or it was aborted
  std::condition_variable arrivals_;  // bytes came, the stream finished, or the line was aborted
  std::uint64_t committed_ = 0;       // stream offset of the next byte to read
  std::uint64_t consumed_ = 0;        // stream offset of the next byte to send
  std::deque<Piece> pieces_;          // the waiting bytes, in stream order
  bool finished_ = false;
  bool aborted_ = false;
};

}  // namespace latency_proxy
