// The proxy's command line:
//
//   latency_proxy --listen PORT --to HOST:PORT [--delay-ms D] [--rate BYTES_PER_SECOND]
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace latency_proxy {

// What each direction of every relayed connection goes through.
struct LinkShape {
  std::chrono::milliseconds delay{0};  // one way
  std::uint64_t rate = 0;              // bytes per second; 0 is no cap
};

struct ProxyOptions {
  std::uint16_t listen_port = 0;  // 0 picks a free port
  std::string upstream_host;      // a name or an address; brackets around IPv6 ones removed
  std::string upstream_port;
  LinkShape shape;
};

// Reads the arguments after the program's name; nothing, after a message on standard error, when
// they are wrong.
std::optional<ProxyOptions> ParseOptions(std::span<char* const> arguments);

}  // namespace latency_proxy
