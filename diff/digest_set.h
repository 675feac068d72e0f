// The digests that one hashing stream computes, fed in stream order, in parallel when worthwhile.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "diff/digest.h"
#include "diff/digest_worker.h"
#include "diff/hash_kind.h"

// One digest per bit of the mask. Blocks are fed in stream order; a large block starts one worker
// thread per digest, and from then on every block goes to the workers, so that the digests run
// on the machine's cores side by side and the writer can fill the next block meanwhile. Each
// digest still sees every byte once, in order. Small streams never start a thread. One thread
// at a time uses a set.
class DigestSet {
 public:
  explicit DigestSet(std::uint32_t mask);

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
  void StartWorkers();

  static constexpr std::size_t kParallelFrom = std::size_t{1} << 20;
  std::map<HashFilter::Hash, Digest> digests_;
  bool available_ = true;  // every chosen algorithm could be set up
  // After the digests, so that the workers end before the digests they feed go.
  std::vector<std::unique_ptr<DigestWorker>> workers_;
};
