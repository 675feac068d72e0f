// Test data for downloads and uploads: large files made in moments, the SHA-256 digest of every
// chunk of a byte stream (64 MiB, or the ranges of a download), so that a chunk in the wrong place
// shows, and the progress a transfer reported.
#pragma once

#include <openssl/evp.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kumulo_test {

inline constexpr std::int64_t kMiB = std::int64_t{1} << 20;
inline constexpr std::int64_t kChunk = 64 * kMiB;

// Makes a sparse file of `size` bytes that holds, every `spacing` bytes (at least 4 KiB), a 4 KiB
// block of a pattern of its own (and at its very end the last one): files of several GiB cost a
// few writes, and every chunk of at least `spacing` bytes differs from the others.
void WriteMarkedFile(const std::filesystem::path& path, std::int64_t size,
                     std::int64_t spacing = kMiB);

// Digests of consecutive chunks of `chunk` bytes of what is fed in, the last chunk possibly
// shorter.
class ChunkHasher {
 public:
  explicit ChunkHasher(std::int64_t chunk = kChunk);
  void Feed(const char* data, std::size_t size);
  // The digests as lower-case hexadecimal text, one per chunk begun.
  std::vector<std::string> Finish();

 private:
  void EndChunk();

  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context_;
  const std::int64_t chunk_;
  std::int64_t in_chunk_ = 0;
  std::vector<std::string> digests_;
};

// What RecordProgress, a transfer's progress callback, was handed, in order. The callback is a
// plain function, so this is process-wide: a test clears it before its transfer.
extern std::vector<std::int64_t> progress;
void RecordProgress(std::int64_t value);

// The digests of a file on disk's chunks of `chunk` bytes.
std::vector<std::string> ChunkDigests(const std::filesystem::path& path,
                                      std::int64_t chunk = kChunk);

}  // namespace kumulo_test
