// Where the proxy relays to: the addresses its HOST:PORT resolved to, once at start.
//
// Threads: an Upstream is read-only after Resolve, so any number of threads may connect at once.
#pragma once

#include <sys/socket.h>

#include <optional>
#include <string>
#include <vector>

namespace latency_proxy {

struct Upstream {
  struct Address {
    sockaddr_storage storage;
    socklen_t length;
  };

  std::string name;  // HOST:PORT as given, for messages
  std::vector<Address> addresses;
};

// Resolves `host` and `port` to stream addresses, in the resolver's order of preference; nothing,
// after a message on standard error, when the name does not resolve.
std::optional<Upstream> Resolve(const std::string& host, const std::string& port);

}  // namespace latency_proxy
