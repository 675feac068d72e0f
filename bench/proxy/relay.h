// One accepted connection relayed to the upstream: Run connects to it, then carries each
// direction on a reader and a writer thread of its own until both directions have ended, and
// closes both sockets. A failure (the upstream refusing, a reset) ends this connection alone.
//
// Owns the accepted socket from construction and the upstream socket it opens. Threads: Run on
// the connection's own thread; Stop and Finished from any thread.
#pragma once

#include <atomic>
#include <mutex>
#include <optional>

#include "bench/proxy/direction.h"
#include "bench/proxy/options.h"
#include "bench/proxy/upstream.h"

namespace latency_proxy {

class Relay {
 public:
  // `upstream` and `shape` must outlive the relay.
  Relay(int client, const Upstream& upstream, const LinkShape& shape);
  Relay(const Relay&) = delete;
  Relay& operator=(const Relay&) = delete;
  // Closes the sockets still open: the accepted one when Run never ran.
  ~Relay();

  // Relays until both directions have ended or Stop was called, then closes both sockets.
  void Run();
  // Ends the connection at once, dropping what is queued; Run returns soon after. Also before
  // Run has started, or after it has returned.
  void Stop();
  // True once Run has returned.
  bool Finished() const { return finished_.load(std::memory_order_acquire); }

 private:
  // True once the upstream socket is connected.
  bool ConnectUpstream();
  // Runs the four loops of the two directions and waits for them.
  void Carry();
  void CloseAll();

  const Upstream& upstream_;
  const LinkShape& shape_;
  std::atomic<bool> finished_{false};

  std::mutex lock_;  // guards what Stop reaches: the sockets and the directions
  bool stopping_ = false;
  int client_;
  int upstream_socket_ = -1;
  std::optional<Direction> to_upstream_;
  std::optional<Direction> to_client_;
};

}  // namespace latency_proxy
