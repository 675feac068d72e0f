// A thread that feeds blocks of a stream to one digest, in the order they are handed over.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "diff/digest.h"
#include "platform/pages.h"

// Bytes of a stream: the first `size` bytes of `buffer`, or `size` zero bytes when there is no
// buffer. The buffer is shared by every digest that reads it and released by the last one.
struct HashBlock {
  std::shared_ptr<const platform::PageBuffer> buffer;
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

  // Queues a block; waits first while the queue is full, so that a writer faster than the digest
  // holds only a few blocks in memory.
  void Push(HashBlock block);
  // Returns when every pushed block has been fed to the digest.
  void Wait();

 private:
  void Run();

  static constexpr std::size_t kMaxQueued = 2;
  Digest& digest_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<HashBlock> queue_;
  std::size_t unfinished_ = 0;  // queued plus the one being hashed
  bool stopping_ = false;
  std::thread thread_;  // last, so that it starts when everything else is ready
};
