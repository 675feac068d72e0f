// A thread that feeds blocks of a stream to one digest, in the order they are handed over.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "diff/digest.h"
#include "diff/slot_buffer.h"

// Bytes of a stream: the first `size` bytes of `buffer`, or `size` zero bytes when there is no
// buffer. The buffer is shared by every digest that reads it and released by the last one.
struct HashBlock {
  std::shared_ptr<const SlotBuffer> buffer;
  std::size_t size = 0;
};

// Feeds `block` to `digest` on the calling thread.
void FeedBlock(Digest& digest, const HashBlock& block);

// Owns one thread that feeds every pushed block to `digest`. The digest belongs to the caller,
// who must not touch it between the first Push and the end of the next Wait (or the destructor).
// Push and Wait are for one calling thread.
class DigestWorker {
 public:
  // Throws std::system_error when no thread can be started.
  explicit DigestWorker(Digest& digest);
  // Hashes whatever is still queued, then ends the thread.
  ~DigestWorker();
  DigestWorker(const DigestWorker&) = delete;
  DigestWorker& operator=(const DigestWorker&) = delete;

  // Hands a block over; waits first until the previous one has been hashed, so that a writer
  // faster than the digest holds only the block it fills and the one being hashed.
  void Push(HashBlock block);
  // Returns when every pushed block has been fed to the digest.
  void Wait();

 private:
  void Run();

  Digest& digest_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<HashBlock> next_;  // handed over, not yet taken by the thread
  bool busy_ = false;              // a block is handed over or being hashed
  bool stopping_ = false;
  std::thread thread_;  // last, so that it starts when everything else is ready
};
