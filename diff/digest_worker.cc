/*
 * Hashes blocks on a separate thread, handed over through a one-block slot under a mutex. Push
 * fills the slot and sets busy_; Run empties it and clears busy_ once the block is hashed. One
 * condition variable wakes both sides.
 */
#include "diff/digest_worker.h"

#include <utility>

void FeedBlock(Digest& digest, const HashBlock& block) {
  if (block.buffer) {
    digest.Update(block.buffer->data(), block.size);
  } else {
    digest.UpdateZeros(block.size);
  }
}

DigestWorker::DigestWorker(Digest& digest) : digest_(digest), thread_([this] { Run(); }) {}

DigestWorker::~DigestWorker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void DigestWorker::Push(HashBlock block) {
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
    next_ = std::move(block);
    busy_ = true;
  }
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
    // A block still in the slot is hashed even when stopping_ is set.
    if (!next_) return;
    HashBlock block = std::move(*next_);
    next_.reset();
    // Hashing runs unlocked, while busy_ keeps Push and Wait blocked.
    lock.unlock();
    FeedBlock(digest_, block);
    block = {};  // the buffer goes back before the writer is told, so it can be used again
    lock.lock();
    busy_ = false;
    changed_.notify_all();
  }
}
