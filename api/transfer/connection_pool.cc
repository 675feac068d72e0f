#include "api/transfer/connection_pool.h"

std::unique_ptr<HttpsClient> ConnectionPool::Take() {
  CloseExpired();
  if (idle_.empty()) return nullptr;
  std::unique_ptr<HttpsClient> connection = std::move(idle_.back().connection);
  idle_.pop_back();
  return connection;
}

void ConnectionPool::GiveBack(std::unique_ptr<HttpsClient> connection, std::size_t limit) {
  CloseExpired();
  if (limit == 0) return;
  if (idle_.size() >= limit) idle_.erase(idle_.begin(), idle_.end() - (limit - 1));
  // A kept connection holds neither the memory of its last chunk nor the token in its target.
  connection->Clear();
  connection->request.uri.clear();
  std::vector<char>().swap(connection->response.body);
  idle_.push_back({std::move(connection), Clock::now()});
}

void ConnectionPool::CloseExpired() {
  const Clock::time_point oldest_usable = Clock::now() - idle_limit_;
  std::erase_if(idle_, [&](const Idle& idle) { return idle.since < oldest_usable; });
}
