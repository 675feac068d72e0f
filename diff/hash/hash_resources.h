// What the hashing streams of a run share: the threads that compute digests side by side, the
// slot buffers that one stream after another reuses, and the slot size.
#pragma once

#include <cstdint>

#include "diff/hash/digest_worker.h"
#include "diff/hash/slot_buffer.h"

// Owned by the run and outlives its streams; one thread at a time makes streams with it.
class HashResources {
 public:
  // `slot_size` is positive: the bytes of one slot of a stream.
  explicit HashResources(std::int64_t slot_size) : slot_size_(slot_size) {}

  std::int64_t slot_size() const { return slot_size_; }
  DigestLanes& lanes() { return lanes_; }
  SlotSupply& slots() { return slots_; }

 private:
  const std::int64_t slot_size_;
  SlotSupply slots_;
  DigestLanes lanes_;
};
