// What the hashing streams of a run share: the threads that compute digests side by side, and the
// slot buffers that one stream after another reuses, one supply for local files and one for
// downloads.
#pragma once

#include <cstdint>

#include "diff/hash/digest_worker.h"
#include "diff/hash/slot_buffer.h"

// Slot buffers of one size, and that size.
struct SlotSource {
  SlotSupply& supply;
  std::int64_t size;
};

// Owned by the run and outlives its streams. A local file is read in large slots; a download
// arrives in file order a piece at a time, so its stream needs small slots only, which keeps the
// memory of many downloads in flight small.
class HashResources {
 public:
  // Both sizes are positive: the bytes of one slot of a stream of a local file, of a download.
  HashResources(std::int64_t file_slot_size, std::int64_t download_slot_size)
      : file_slot_size_(file_slot_size), download_slot_size_(download_slot_size) {}

  DigestLanes& lanes() { return lanes_; }
  SlotSource file_slots() { return {file_slots_, file_slot_size_}; }
  SlotSource download_slots() { return {download_slots_, download_slot_size_}; }

 private:
  const std::int64_t file_slot_size_;
  const std::int64_t download_slot_size_;
  SlotSupply file_slots_;
  SlotSupply download_slots_;
  DigestLanes lanes_;
};
