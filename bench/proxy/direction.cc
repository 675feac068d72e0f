#include "bench/proxy/direction.h"

#include <sys/socket.h>

#include <cerrno>

namespace latency_proxy {

namespace {

// Large reads keep the proxy's cost per byte low at loopback speeds.
constexpr std::size_t kReadSize = 256 * 1024;
// The bytes one direction holds. Besides bounding memory, this bounds a delayed stream to
// kLineCapacity bytes per delay, as a window does on a real path: 8 MiB per 25 ms is 335 MB/s.
constexpr std::size_t kLineCapacity = 8 * 1024 * 1024;
// Each read of a delayed stream is one piece; this bounds their bookkeeping when reads are tiny.
constexpr std::size_t kMaxPieces = 64 * 1024;

}  // namespace

Direction::Direction(int source, int destination, const LinkShape& shape)
    : source_(source),
      destination_(destination),
      delay_(shape.delay),
      line_(kLineCapacity, kMaxPieces),
      pacer_(shape.rate) {}

// Without a delay every byte is due at once: one stamp for all lets the line keep them as a single
// piece and spares a clock read per read.
DelayLine::Clock::time_point Direction::DueTime() const {
  if (delay_ == delay_.zero()) return {};
  return DelayLine::Clock::now() + delay_;
}

void Direction::Read() {
  for (;;) {
    const std::span<char> space = line_.FreeSpace(kReadSize);
    if (space.empty()) return;
    const ssize_t got = ::recv(source_, space.data(), space.size(), 0);
    if (got > 0) {
      line_.Commit(static_cast<std::size_t>(got), DueTime());
    } else if (got == 0 || errno != EINTR) {
      line_.Finish();
      return;
    }
  }
}

void Direction::Write() {
  for (;;) {
    const std::span<const char> due = line_.DueBytes();
    if (due.empty()) break;
    const std::size_t piece = pacer_.NextPiece(due.size());
    const ssize_t sent = ::send(destination_, due.data(), piece, MSG_NOSIGNAL);
    if (sent >= 0) {
      line_.Consume(static_cast<std::size_t>(sent));
      pacer_.Sent(static_cast<std::size_t>(sent));
    } else if (errno != EINTR) {
      // Nothing more can reach the destination: stop taking bytes from the source too.
      line_.Abort();
      ::shutdown(source_, SHUT_RD);
      break;
    }
  }
  ::shutdown(destination_, SHUT_WR);
}

void Direction::Abort() { line_.Abort(); }

}  // namespace latency_proxy
