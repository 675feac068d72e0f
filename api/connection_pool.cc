/*
 * Keeps idle connections in the order they came back, newest last; taking and giving back both
 * drop expired ones first.
 */
#include "api/connection_pool.h"

#include <algorithm>

#include "api/download_timings.h"

std::unique_ptr<HttpsClient> ConnectionPool::Take() {
  CloseExpired();
  if (idle_.empty()) return nullptr;
  std::unique_ptr<HttpsClient> connection = std::move(idle_.back().connection);
  idle_.pop_back();
  return connection;
}

void ConnectionPool::GiveBack(std::unique_ptr<HttpsClient> connection, std::size_t limit) {
  CloseExpired();
  // Zero keeps nothing, and would wrap limit - 1 below.
  if (limit == 0) return;
  // Leaves the newest limit - 1, making room for this one: 5 idle with limit 3 drops 3.
  if (idle_.size() >= limit) idle_.erase(idle_.begin(), idle_.end() - (limit - 1));
  connection->Clear();
  // A kept connection must not hold on to the memory of its last chunk.
  std::vector<char>().swap(connection->response.body);
  idle_.push_back({std::move(connection), Clock::now()});
}

void ConnectionPool::CloseExpired() {
  const Clock::time_point oldest_usable = Clock::now() - download_timings.pool_idle;
  std::erase_if(idle_, [&](const Idle& idle) { return idle.since < oldest_usable; });
}
