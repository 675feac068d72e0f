#include "api/bio_source.h"

#include <openssl/bio.h>

#include <algorithm>

namespace {

// The chain's buffer hands out a line in pieces of this size at most.
constexpr std::size_t kLinePiece = 4096;
constexpr std::size_t kMaxRead = std::size_t{1} << 30;  // BIO_read takes an int count

}  // namespace

std::size_t BioSource::ReadLinePiece(std::string& line, std::size_t limit) {
  const std::size_t piece = std::min(limit, kLinePiece);
  const std::size_t old_size = line.size();
  line.resize(old_size + piece + 1);  // BIO_gets ends what it read with a NUL
  const int got = BIO_gets(bio_, line.data() + old_size, static_cast<int>(piece + 1));
  const std::size_t count = got > 0 ? static_cast<std::size_t>(got) : 0;
  line.resize(old_size + count);
  return count;
}

std::size_t BioSource::Read(char* data, std::size_t size) {
  const int got = BIO_read(bio_, data, static_cast<int>(std::min(size, kMaxRead)));
  return got > 0 ? static_cast<std::size_t>(got) : 0;
}
