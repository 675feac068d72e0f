// The digests that one hashing stream computes, fed in stream order, in parallel when worthwhile.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "diff/hash/digest.h"
#include "diff/hash/digest_worker.h"
#include "diff/hash/hash_kind.h"

// One digest per bit of the mask. Blocks are fed in stream order. Once a block is large enough to
// be worth it, the digests are split into groups of about the same total cost, one per worker of
// the lanes (one per core), and from then on every block goes to the workers, so that the
// digests run on the machine's cores side by side and the writer can fill the next block
// meanwhile. Each digest still sees every byte once, in order. One thread at a time uses a set.
class DigestSet {
 public:
  // `lanes` outlive the set.
  DigestSet(std::uint32_t mask, DigestLanes& lanes);
  // Waits for the workers that still read this set's digests.
  ~DigestSet();
  DigestSet(const DigestSet&) = delete;
  DigestSet& operator=(const DigestSet&) = delete;

  // False when one of the chosen algorithms is not available or has failed. While workers run the
  // digests are theirs, so only availability is reported then.
  bool ok() const;
  void Feed(HashBlock block);
  // Waits for the workers and ends every digest.
  void Finish();
  // The finished digest of one kind as lower-case hexadecimal text; empty when that kind was not
  // chosen, before Finish, or after a failure.
  std::string Hex(HashFilter::Hash kind) const;

 private:
  // The smallest block for which the workers take over: a lone digest gains only the overlap
  // with the writer, which pays for a hand-over only on large blocks.
  std::size_t ParallelFrom() const;
  void StartWorkers();
  void WaitForWorkers();
  // The digests split into at most `lanes` groups of about equal cost.
  std::vector<std::vector<Digest*>> GroupByCost(std::size_t lanes);

  DigestLanes& lanes_;
  std::map<HashFilter::Hash, Digest> digests_;
  bool available_ = true;     // every chosen algorithm could be set up
  std::vector<Digest*> all_;  // every digest, for feeding on the calling thread
  // One group per worker in use; empty until the workers take over.
  std::vector<std::vector<Digest*>> groups_;
};
