#include "diff/hash/slot_buffer.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

void SlotBuffer::NoteWritten(std::size_t offset) { valid_end_ = std::max(valid_end_, offset); }

void SlotBuffer::ValidUpTo(std::size_t offset) {
  if (offset <= valid_end_) return;
  if (valid_end_ < stale_end_) {
    std::memset(pages_.data() + valid_end_, 0, std::min(offset, stale_end_) - valid_end_);
  }
  valid_end_ = offset;
}

void SlotBuffer::Reset() {
  stale_end_ = std::max(stale_end_, valid_end_);
  valid_end_ = 0;
}

namespace {

// What a sequential writer holds at a time: the slot it fills and the one being hashed. More
// would keep memory taken for the rest of the run after a burst of out-of-order slots.
constexpr std::size_t kMaxIdle = 2;

}  // namespace

std::shared_ptr<SlotBuffer> SlotSupply::Take(std::size_t size) {
  std::unique_ptr<SlotBuffer> buffer = TakeIdle(size);
  if (!buffer) {
    platform::PageBuffer pages(size);
    if (!pages) return nullptr;
    buffer = std::make_unique<SlotBuffer>(std::move(pages));
  }
  return std::shared_ptr<SlotBuffer>(buffer.release(), [this, size](SlotBuffer* used) {
    Give(std::unique_ptr<SlotBuffer>(used), size);
  });
}

std::unique_ptr<SlotBuffer> SlotSupply::TakeIdle(std::size_t size) {
  std::lock_guard lock(mutex_);
  if (size != size_ || idle_.empty()) return nullptr;
  std::unique_ptr<SlotBuffer> buffer = std::move(idle_.back());
  idle_.pop_back();
  return buffer;
}

void SlotSupply::Give(std::unique_ptr<SlotBuffer> buffer, std::size_t size) {
  buffer->Reset();
  std::lock_guard lock(mutex_);
  if (size_ != size) {
    idle_.clear();
    size_ = size;
  }
  if (idle_.size() < kMaxIdle) idle_.push_back(std::move(buffer));
}
