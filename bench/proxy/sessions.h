// The connections being relayed, each by a Relay on a thread of its own. Finished ones are
// collected by Reap, which the accept loop calls as it goes.
//
// Threads: one, the accept loop's. The destructor stops every relay and waits for its thread.
#pragma once

#include <list>
#include <thread>

#include "bench/proxy/options.h"
#include "bench/proxy/relay.h"
#include "bench/proxy/upstream.h"

namespace latency_proxy {

class Sessions {
 public:
  // `upstream` and `shape` must outlive the sessions.
  Sessions(const Upstream& upstream, const LinkShape& shape);
  Sessions(const Sessions&) = delete;
  Sessions& operator=(const Sessions&) = delete;
  ~Sessions();

  // Relays the accepted socket `client`, which it takes over, on a new thread. When no thread can
  // be started, the connection is closed and reported on standard error.
  void Start(int client);
  // Joins the threads of the relays that have finished and frees them.
  void Reap();

 private:
  struct Session {
    Session(int client, const Upstream& upstream, const LinkShape& shape)
        : relay(client, upstream, shape) {}
    Relay relay;
    std::thread thread;
  };

  const Upstream& upstream_;
  const LinkShape& shape_;
  std::list<Session> sessions_;
};

}  // namespace latency_proxy
