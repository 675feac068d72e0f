/*
 * Makes large test files out of patterned blocks and hashes byte streams chunk by chunk, so that
 * tests compare contents without holding them in memory. ChunkDigests reads a file in blocks and
 * feeds them to a ChunkHasher, which starts a new digest at chunk borders wherever the calls cut
 * the data. Finish ends the last chunk and hands the digests over. RecordProgress appends to one
 * list shared by the process.
 */
#include "tests/api/transfer/download_data.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace kumulo_test {
namespace {

constexpr std::size_t kMarkSize = 4096;

// A pattern that differs with the offset it is written at.
std::vector<char> Mark(std::int64_t offset) {
  std::vector<char> mark(kMarkSize);
  for (std::size_t i = 0; i < mark.size(); ++i) {
    // At offset 4096 the first byte is 7919 % 251 = 138 and the next (138 + 131) % 251 = 18.
    mark[i] = static_cast<char>((offset / 4096 * 7919 + static_cast<std::int64_t>(i) * 131) % 251);
  }
  return mark;
}

}  // namespace

void WriteMarkedFile(const std::filesystem::path& path, std::int64_t size, std::int64_t spacing) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // ftruncate gives the file its full length at once; the gaps between marks read as zeros.
  if (fd < 0 || ftruncate(fd, size) != 0) throw std::runtime_error("cannot make " + path.string());
  std::vector<std::int64_t> offsets;
  spacing = std::max(spacing, static_cast<std::int64_t>(kMarkSize));
  for (std::int64_t at = 0; at < size; at += spacing) offsets.push_back(at);
  // For 10,000 bytes the last mark starts at 5,904. Below 4096 bytes it starts at 0 and is cut to
  // the file's size.
  offsets.push_back(std::max<std::int64_t>(0, size - static_cast<std::int64_t>(kMarkSize)));
  for (const std::int64_t at : offsets) {
    const std::vector<char> mark = Mark(at);
    const auto length = static_cast<std::size_t>(std::min<std::int64_t>(kMarkSize, size - at));
    if (pwrite(fd, mark.data(), length, at) != static_cast<ssize_t>(length)) {
      close(fd);
      throw std::runtime_error("cannot write " + path.string());
    }
  }
  close(fd);
}

ChunkHasher::ChunkHasher(std::int64_t chunk)
    : context_(EVP_MD_CTX_new(), EVP_MD_CTX_free), chunk_(chunk) {}

void ChunkHasher::Feed(const char* data, std::size_t size) {
  while (size > 0) {
    if (in_chunk_ == 0) EVP_DigestInit_ex(context_.get(), EVP_sha256(), nullptr);
    // With chunks of 40 bytes, 100 bytes are taken as 40, 40 and 20. The chunk size must be above
    // 0, or the loop makes no headway.
    const auto take = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(size), chunk_ - in_chunk_));
    EVP_DigestUpdate(context_.get(), data, take);
    in_chunk_ += static_cast<std::int64_t>(take);
    data += take;
    size -= take;
    if (in_chunk_ == chunk_) EndChunk();
  }
}

std::vector<std::string> ChunkHasher::Finish() {
  // A stream that ends on a chunk border gets no digest of an empty chunk.
  if (in_chunk_ > 0) EndChunk();
  return std::move(digests_);
}

void ChunkHasher::EndChunk() {
  unsigned char value[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(context_.get(), value, &length);
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    static constexpr char kDigits[] = "0123456789abcdef";
    hex += {kDigits[value[i] >> 4], kDigits[value[i] & 15]};
  }
  digests_.push_back(hex);
  in_chunk_ = 0;
}

std::vector<std::int64_t> progress;
void RecordProgress(std::int64_t value) { progress.push_back(value); }

std::vector<std::string> ChunkDigests(const std::filesystem::path& path, std::int64_t chunk) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> block(8 * kMiB);
  ChunkHasher hasher(chunk);
  // The last, short read fails but still leaves its count in gcount().
  while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
    hasher.Feed(block.data(), static_cast<std::size_t>(in.gcount()));
  }
  return hasher.Finish();
}

}  // namespace kumulo_test
