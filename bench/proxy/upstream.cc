/*
 * Looks the host up once and copies every address found into an Upstream that owns its data.
 */
#include "bench/proxy/upstream.h"

#include <netdb.h>

#include <cstdio>
#include <cstring>

namespace latency_proxy {

std::optional<Upstream> Resolve(const std::string& host, const std::string& port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Without a socket type, the resolver may list the same address once per type.
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const int error = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
  if (error != 0) {
    std::fprintf(stderr, "latency_proxy: cannot resolve %s: %s\n", host.c_str(),
                 ::gai_strerror(error));
    return std::nullopt;
  }
  Upstream upstream{host + ":" + port, {}};
  for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    Upstream::Address address{};
    // Copied because freeaddrinfo releases the list; sockaddr_storage has room for either IP
    // family.
    std::memcpy(&address.storage, entry->ai_addr, entry->ai_addrlen);
    address.length = entry->ai_addrlen;
    upstream.addresses.push_back(address);
  }
  ::freeaddrinfo(found);
  return upstream;
}

}  // namespace latency_proxy
