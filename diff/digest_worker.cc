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
    changed_.wait(lock, [this] { return queue_.size() < kMaxQueued; });
    queue_.push_back(std::move(block));
    ++unfinished_;
  }
  changed_.notify_all();
}

void DigestWorker::Wait() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return unfinished_ == 0; });
}

void DigestWorker::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;
    HashBlock block = std::move(queue_.front());
    queue_.pop_front();
    changed_.notify_all();  // room in the queue
    lock.unlock();
    FeedBlock(digest_, block);
    block = {};  // the buffer may go back to the system outside the lock
    lock.lock();
    --unfinished_;
    changed_.notify_all();
  }
}
