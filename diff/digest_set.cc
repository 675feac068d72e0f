/*
 * Computes several digests over one stream, on the calling thread until a block of at least 1 MiB
 * arrives, then on one worker per digest. The mask picks the algorithms, Feed passes the blocks
 * on, and Finish must run before Hex has text to give. Workers keep references into the digest
 * map, which holds because std::map never moves its elements.
 */
#include "diff/digest_set.h"

#include <system_error>

namespace {

constexpr struct {
  HashFilter::Hash kind;
  const char* algorithm;
} kAlgorithms[] = {
    {HashFilter::SHA512, "SHA512"},       {HashFilter::SHA384, "SHA384"},
    {HashFilter::SHA256, "SHA256"},       {HashFilter::SHA1, "SHA1"},
    {HashFilter::RIPEMD160, "RIPEMD160"}, {HashFilter::MD5, "MD5"},
};

}  // namespace

DigestSet::DigestSet(std::uint32_t mask) {
  for (const auto& entry : kAlgorithms) {
    if (mask & entry.kind) {
      const Digest& digest = digests_.emplace(entry.kind, Digest(entry.algorithm)).first->second;
      available_ = available_ && digest.ok();
    }
  }
}

bool DigestSet::ok() const {
  if (!available_ || !workers_.empty()) return available_;
  for (const auto& [kind, digest] : digests_) {
    if (!digest.ok()) return false;
  }
  return true;
}

void DigestSet::Feed(HashBlock block) {
  if (workers_.empty() && block.size >= kParallelFrom) StartWorkers();
  if (workers_.empty()) {
    for (auto& [kind, digest] : digests_) FeedBlock(digest, block);
    return;
  }
  for (const auto& worker : workers_) worker->Push(block);
}

// No block has been pushed yet when a start fails, so dropping the workers loses no bytes; the
// next large block tries again.
void DigestSet::StartWorkers() {
  try {
    for (auto& [kind, digest] : digests_)
      workers_.push_back(std::make_unique<DigestWorker>(digest));
  } catch (const std::system_error&) {
    // Without threads the digests still run, one after the other on the calling thread.
    workers_.clear();
  }
}

void DigestSet::Finish() {
  for (const auto& worker : workers_) worker->Wait();
  // Ends the threads, so that the digests belong to the calling thread again.
  workers_.clear();
  for (auto& [kind, digest] : digests_) digest.Finish();
}

std::string DigestSet::Hex(HashFilter::Hash kind) const {
  const auto found = digests_.find(kind);
  return found == digests_.end() ? std::string() : found->second.Hex();
}
