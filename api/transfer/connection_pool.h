// The connections that downloads opened, kept by the API object for its next downloads, so that
// a run of many small downloads does not pay a TCP and TLS handshake for each. Internal.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <vector>

#include "api/http_client.h"

// Used only by the thread that runs a download of its API object, one download at a time. A kept
// connection that the service closed meanwhile costs one reconnection on its next request.
class ConnectionPool {
 public:
  // Keeps connections for `idle_limit` at most.
  explicit ConnectionPool(std::chrono::milliseconds idle_limit) : idle_limit_(idle_limit) {}

  // The connection given back last that has been idle for at most the idle limit; null when
  // there is none. Closes every connection idle for longer.
  std::unique_ptr<HttpsClient> Take();
  // Keeps `connection` when fewer than `limit` are kept (the oldest idle one makes room
  // otherwise), with its records emptied.
  void GiveBack(std::unique_ptr<HttpsClient> connection, std::size_t limit);

 private:
  using Clock = std::chrono::steady_clock;
  struct Idle {
    std::unique_ptr<HttpsClient> connection;
    Clock::time_point since;
  };

  void CloseExpired();

  const std::chrono::milliseconds idle_limit_;
  std::vector<Idle> idle_;  // in the order given back
};
