// Where a download puts the chunks it accepted: each at its own offset in a stream that can seek,
// or strictly in file order into one that cannot (standard output through a pipe). Internal.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <vector>

// Owned by the download's master thread; the stream belongs to the caller.
class ChunkOutput {
 public:
  // Probes once whether `out` can seek.
  explicit ChunkOutput(std::ostream& out);

  // Writes `bytes` as the file's content from `offset`. A stream that cannot seek gets only what
  // follows the bytes already written; a chunk beyond them is held (it takes over `bytes`) until
  // the chunks before it are written. False once the stream failed.
  bool Put(std::int64_t offset, std::vector<char>& bytes);

 private:
  void WriteInOrder(std::int64_t offset, const std::vector<char>& bytes);
  void WriteHeld();

  std::ostream& out_;
  const bool seekable_;
  std::int64_t written_ = 0;  // without seeking: the length of the file's prefix written so far
  std::map<std::int64_t, std::vector<char>> held_;  // by offset
};
