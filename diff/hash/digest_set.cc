#include "diff/hash/digest_set.h"

#include <algorithm>
#include <system_error>
#include <utility>

DigestSet::DigestSet(std::uint32_t mask, DigestLanes& lanes) : lanes_(lanes) {
  for (const HashFilter::HashKind& kind : HashFilter::kHashKinds) {
    if (mask & kind.bit) {
      Digest& digest = digests_.emplace(kind.bit, Digest(kind.bit)).first->second;
      available_ = available_ && digest.ok();
    }
  }
  for (auto& [kind, digest] : digests_) all_.push_back(&digest);
}

DigestSet::~DigestSet() { WaitForWorkers(); }

bool DigestSet::ok() const {
  if (!available_ || !groups_.empty()) return available_;
  for (const auto& [kind, digest] : digests_) {
    if (!digest.ok()) return false;
  }
  return true;
}

std::size_t DigestSet::ParallelFrom() const {
  return all_.size() > 1 ? std::size_t{16} << 10 : std::size_t{1} << 20;
}

void DigestSet::Feed(HashBlock block) {
  if (groups_.empty() && block.size >= ParallelFrom()) StartWorkers();
  if (groups_.empty()) {
    FeedBlock(all_, block);
    return;
  }
  auto& workers = lanes_.Workers();
  for (std::size_t i = 0; i < groups_.size(); ++i) workers[i]->Push(groups_[i], block);
}

void DigestSet::StartWorkers() {
  try {
    groups_ = GroupByCost(lanes_.Workers().size());
  } catch (const std::system_error&) {
    // Without threads the digests still run, one after the other on the calling thread.
  }
}

void DigestSet::WaitForWorkers() {
  if (groups_.empty()) return;
  auto& workers = lanes_.Workers();
  for (std::size_t i = 0; i < groups_.size(); ++i) workers[i]->Wait();
}

// Longest first, each to the group with the least cost so far: one thread per digest would let the
// fast digests take as many cores as the slow ones, and leave the slowest running alone at the
// end of every block.
std::vector<std::vector<Digest*>> DigestSet::GroupByCost(std::size_t lanes) {
  std::vector<std::pair<int, Digest*>> by_cost;
  for (auto& [kind, digest] : digests_) {
    by_cost.emplace_back(HashFilter::FindHashKind(kind)->cost, &digest);
  }
  std::sort(by_cost.begin(), by_cost.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::vector<Digest*>> groups(std::min(lanes, by_cost.size()));
  std::vector<int> load(groups.size(), 0);
  for (const auto& [cost, digest] : by_cost) {
    const auto lightest = std::min_element(load.begin(), load.end()) - load.begin();
    groups[lightest].push_back(digest);
    load[lightest] += cost;
  }
  return groups;
}

void DigestSet::Finish() {
  WaitForWorkers();
  groups_.clear();
  for (auto& [kind, digest] : digests_) digest.Finish();
}

std::string DigestSet::Hex(HashFilter::Hash kind) const {
  const auto found = digests_.find(kind);
  return found == digests_.end() ? std::string() : found->second.Hex();
}
