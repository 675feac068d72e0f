/*
 * Holds each connection's Relay and thread together in one list node, whose address stays fixed
 * while the thread uses the relay.
 */
#include "bench/proxy/sessions.h"

#include <cstdio>
#include <system_error>

namespace latency_proxy {

Sessions::Sessions(const Upstream& upstream, const LinkShape& shape)
    : upstream_(upstream), shape_(shape) {}

Sessions::~Sessions() {
  // Stops all relays before the first join, so that they wind down together.
  for (Session& session : sessions_) session.relay.Stop();
  for (Session& session : sessions_) session.thread.join();
}

void Sessions::Start(int client) {
  Session& session = sessions_.emplace_back(client, upstream_, shape_);
  try {
    session.thread = std::thread(&Relay::Run, &session.relay);
  } catch (const std::system_error& error) {
    std::fprintf(stderr, "latency_proxy: cannot start a connection's thread: %s\n", error.what());
    // Destroying the relay closes the client socket.
    sessions_.pop_back();
  }
}

void Sessions::Reap() {
  for (auto session = sessions_.begin(); session != sessions_.end();) {
    if (session->relay.Finished()) {
      // Destroying a thread that is still joinable would terminate the process.
      session->thread.join();
      session = sessions_.erase(session);
    } else {
      ++session;
    }
  }
}

}  // namespace latency_proxy
