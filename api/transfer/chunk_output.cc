/*
 * Put sends chunks down one of two paths, fixed at construction. Seekable streams are written
 * immediately, and ahead_ remembers ranges until the prefix reaches them. For others, WriteInOrder
 * extends the prefix, then WriteHeld releases the chunks it has reached. Both paths track the
 * gapless prefix in written_.
 */
#include "api/transfer/chunk_output.h"

#include <algorithm>

namespace {

bool CanSeek(std::ostream& out) { return out && out.tellp() != std::ostream::pos_type(-1); }

}  // namespace

ChunkOutput::ChunkOutput(std::ostream& out) : out_(out), seekable_(CanSeek(out)) {}

bool ChunkOutput::Put(std::int64_t offset, std::vector<char>& bytes) {
  if (seekable_) {
    WriteAt(offset, bytes);
    return static_cast<bool>(out_);
  }
  if (offset > written_) {
    held_[offset].swap(bytes);
    return static_cast<bool>(out_);
  }
  WriteInOrder(offset, bytes);
  WriteHeld();
  return static_cast<bool>(out_);
}

void ChunkOutput::WriteAt(std::int64_t offset, const std::vector<char>& bytes) {
  out_.seekp(offset, std::ios::beg);
  out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ahead_[offset] = offset + static_cast<std::int64_t>(bytes.size());
  const std::int64_t before = written_;
  // With [10, 20) written first, [0, 10) moves written_ to 10, then 20; max stops a chunk inside
  // the prefix from shrinking it.
  for (auto next = ahead_.begin(); next != ahead_.end() && next->first <= written_;
       next = ahead_.erase(next)) {
    written_ = std::max(written_, next->second);
  }
  if (written_ > before) out_.seekp(written_, std::ios::beg);
}

// Writes the part of [offset, offset + size) that lies beyond what is written already.
void ChunkOutput::WriteInOrder(std::int64_t offset, const std::vector<char>& bytes) {
  const std::int64_t end = offset + static_cast<std::int64_t>(bytes.size());
  if (end <= written_) return;
  // Callers ensure offset <= written_: with written_ at 10, eight bytes from 6 skip four and write
  // four.
  out_.write(bytes.data() + (written_ - offset), static_cast<std::streamsize>(end - written_));
  written_ = end;
}

void ChunkOutput::WriteHeld() {
  while (!held_.empty() && held_.begin()->first <= written_ && out_) {
    WriteInOrder(held_.begin()->first, held_.begin()->second);
    held_.erase(held_.begin());
  }
}
