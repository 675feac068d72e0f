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

  // Writes `bytes` as the file's content from `offset`. A stream that can seek gets them at
  // their offset; when they complete the file's prefix further, its put position then goes to the
  // end of what is written without a gap, so that a stream that takes its content in order (the
  // hashing stream) takes all of that prefix at once, not only when the next chunk comes. A
  // stream that cannot seek gets only what follows the bytes already written; a chunk beyond
  // them is held (it takes over `bytes`) until the chunks before it are written. False once the
  // stream failed.
  bool Put(std::int64_t offset, std::vector<char>& bytes);

 private:
  void WriteAt(std::int64_t offset, const std::vector<char>& bytes);
  void WriteInOrder(std::int64_t offset, const std::vector<char>& bytes);
  void WriteHeld();

  std::ostream& out_;
  const bool seekable_;
  std::int64_t written_ = 0;  // the length of the file's prefix written without a gap
  std::map<std::int64_t, std::int64_t> ahead_;      // seeking: written beyond it, start to end
  std::map<std::int64_t, std::vector<char>> held_;  // not seeking: held beyond it, by offset
};
