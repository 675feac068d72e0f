/*
 * Feeds blocks of a stream to groups of digests, on the calling thread or on worker threads. Push
 * leaves one job in next_; Run takes it, hashes it with the mutex released and then clears busy_.
 * That lets the next Push or Wait go on.
 */
#include "diff/hash/digest_worker.h"

#include <algorithm>
#include <utility>

namespace {

// Small enough to stay in the core's cache while every digest of a group reads it.
constexpr std::size_t kPieceSize = std::size_t{256} << 10;

}  // namespace

void FeedBlock(const std::vector<Digest*>& digests, const HashBlock& block) {
  if (!block.buffer) {
    for (Digest* digest : digests) digest->UpdateZeros(block.size);
    return;
  }
  // A block of 600 KiB goes out in pieces of 256, 256 and 88 KiB.
  for (std::size_t at = 0; at < block.size; at += kPieceSize) {
    const std::size_t size = std::min(kPieceSize, block.size - at);
    for (Digest* digest : digests) digest->Update(block.buffer->data() + at, size);
  }
}

DigestWorker::DigestWorker() : thread_([this] { Run(); }) {}

DigestWorker::~DigestWorker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void DigestWorker::Push(const std::vector<Digest*>& digests, HashBlock block) {
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
    next_ = Job{&digests, std::move(block)};
    busy_ = true;
  }
  // Pushers, waiters and the thread share changed_, so waking just one could wake the wrong one.
  changed_.notify_all();
}

void DigestWorker::Wait() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !busy_; });
}

void DigestWorker::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || next_; });
    // A job still waiting is taken even when stopping_ is set, so no pushed block is dropped.
    if (!next_) return;
    Job job = std::move(*next_);
    next_.reset();
    lock.unlock();
    FeedBlock(*job.digests, job.block);
    job.block = {};  // the buffer goes back before the writer is told, so it can be used again
    lock.lock();
    busy_ = false;
    changed_.notify_all();
  }
}

std::vector<std::unique_ptr<DigestWorker>>& DigestLanes::Workers() {
  std::lock_guard lock(mutex_);
  if (workers_.empty()) {
    std::vector<std::unique_ptr<DigestWorker>> made;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < cores; ++i) made.push_back(std::make_unique<DigestWorker>());
    // Set only once every thread has started: after a throw workers_ stays empty and the next call
    // tries again.
    workers_ = std::move(made);
  }
  return workers_;
}
