// A thread that feeds blocks of a stream to a group of digests, in the order they are handed over.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "diff/hash/digest.h"
#include "diff/hash/slot_buffer.h"

// Bytes of a stream: the first `size` bytes of `buffer`, or `size` zero bytes when there is no
// buffer. The buffer is shared by every digest that reads it and released by the last one.
struct HashBlock {
  std::shared_ptr<const SlotBuffer> buffer;
  std::size_t size = 0;
};

// Feeds `block` to every digest of `digests` on the calling thread, piece by piece, so that each
// piece is read from memory once for all of them.
void FeedBlock(const std::vector<Digest*>& digests, const HashBlock& block);

// Owns one thread that feeds every pushed block to the digests pushed with it, in push order.
// The digests belong to the pusher, who must not touch them until a later Wait returns. Any
// thread may push and wait.
class DigestWorker {
 public:
  // Throws std::system_error when no thread can be started.
  DigestWorker();
  // Hashes whatever is still queued, then ends the thread.
  ~DigestWorker();
  DigestWorker(const DigestWorker&) = delete;
  DigestWorker& operator=(const DigestWorker&) = delete;

  // Hands a block over; waits first until the previous one has been hashed, so that a writer
  // faster than the digests holds only the block it fills and the one being hashed. `digests`
  // must stay valid until a later Wait returns.
  void Push(const std::vector<Digest*>& digests, HashBlock block);
  // Returns when every block pushed so far has been fed to its digests.
  void Wait();

 private:
  struct Job {
    const std::vector<Digest*>* digests;
    HashBlock block;
  };
  void Run();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<Job> next_;  // handed over, not yet taken by the thread
  bool busy_ = false;        // a block is handed over or being hashed
  bool stopping_ = false;
  std::thread thread_;  // last, so that it starts when everything else is ready
};

// The workers of a run, one per core, started on first use and kept until the lanes go, so that
// even a small file's digests run side by side without the cost of starting threads. Any thread
// may ask for them: the hashing streams of downloads are written on the download threads.
class DigestLanes {
 public:
  // The workers; throws std::system_error when they cannot be started.
  std::vector<std::unique_ptr<DigestWorker>>& Workers();

 private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<DigestWorker>> workers_;
};
