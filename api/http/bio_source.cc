#include "api/http/bio_source.h"

#include <openssl/bio.h>

#include <algorithm>
#include <cerrno>

namespace {

// The chain's buffer hands out a line in pieces of this size at most.
constexpr std::size_t kLinePiece = 4096;
constexpr std::size_t kMaxRead = std::size_t{1} << 30;  // BIO_read takes an int count

}  // namespace

std::size_t BioSource::ReadLinePiece(std::string& line, std::size_t limit) {
  const std::size_t piece = std::min(limit, kLinePiece);
  const std::size_t old_size = line.size();
  line.resize(old_size + piece + 1);  // BIO_gets ends what it read with a NUL
  errno = 0;
  const std::size_t count =
      Count(BIO_gets(bio_, line.data() + old_size, static_cast<int>(piece + 1)));
  line.resize(old_size + count);
  return count;
}

std::size_t BioSource::Read(char* data, std::size_t size) {
  errno = 0;
  return Count(BIO_read(bio_, data, static_cast<int>(std::min(size, kMaxRead))));
}

// The socket blocks with a receive time-out, so a read that ran out of time is the one failure
// that the chain asks to be retried; the socket says so in errno.
std::size_t BioSource::Count(int got) {
  if (got <= 0) {
    timed_out_ = BIO_should_retry(bio_) || errno == EAGAIN || errno == EWOULDBLOCK;
    return 0;
  }
  return static_cast<std::size_t>(got);
}
