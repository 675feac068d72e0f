// The memory of one slot of the hashing stream, drawn from a supply that the run keeps.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/pages.h"

// 64 MiB of pages for one slot. A buffer is used again after the slot it held has been hashed,
// so it may still hold bytes of an earlier use; it keeps track of them so that every byte that a
// slot hashes without having written it reads as zero, as in fresh pages. One thread at a time.
class SlotBuffer {
 public:
  explicit SlotBuffer(platform::PageBuffer pages) : pages_(std::move(pages)) {}

  char* data() const { return pages_.data(); }
  // The writer has put bytes up to `offset` (it writes only forward from a valid position).
  void NoteWritten(std::size_t offset);
  // Makes every byte before `offset` valid for this use, zeroing what an earlier use left there.
  void ValidUpTo(std::size_t offset);
  // Starts a new use: nothing is valid, and what this use wrote may now be stale.
  void Reset();

 private:
  platform::PageBuffer pages_;
  std::size_t valid_end_ = 0;  // bytes before it were written or zeroed in this use
  std::size_t stale_end_ = 0;  // bytes from it on are zero
};

// Slot buffers for the hashing streams of a run. A buffer that goes is kept for a later Take (a
// few at most), so that the slots of one file after another reuse the same pages instead of
// faulting in fresh ones. The supply outlives the buffers it hands out; any thread may take and
// release them.
class SlotSupply {
 public:
  // A slot buffer of `size` bytes, ready for a new use; null when no memory can be had.
  std::shared_ptr<SlotBuffer> Take(std::size_t size);

 private:
  std::unique_ptr<SlotBuffer> TakeIdle(std::size_t size);
  void Give(std::unique_ptr<SlotBuffer> buffer, std::size_t size);

  std::mutex mutex_;
  std::size_t size_ = 0;
  std::vector<std::unique_ptr<SlotBuffer>> idle_;
};
