/*
 * Turns the argument list into a ProxyOptions by walking it as name and value pairs. ParseOptions
 * hands each pair to ReadOption, which checks the value and stores it only when it is good; the
 * first bad pair ends the parse with a message. Both a listen port and an upstream must be given,
 * while delay and rate keep their defaults. A repeated option overwrites the earlier value.
 */
#include "bench/proxy/options.h"

#include <charconv>
#include <cstdio>
#include <limits>
#include <string_view>

namespace latency_proxy {

namespace {

constexpr char kUsage[] =
    "usage: latency_proxy --listen PORT --to HOST:PORT [--delay-ms D] [--rate BYTES_PER_SECOND]\n";

// The whole text must be digits: from_chars stops at the first other character, so "80x" leaves
// end short of the text and is refused, as are signs, spaces and overflow.
std::optional<std::uint64_t> ReadNumber(std::string_view text, std::uint64_t largest) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > largest) {
    return std::nullopt;
  }
  return value;
}

// HOST:PORT, the host possibly an IPv6 address in brackets.
bool ReadUpstream(std::string_view text, ProxyOptions& options) {
  // The last colon splits, since an IPv6 host has colons of its own: "[::1]:80" gives "[::1]" and
  // "80", and the brackets then come off.
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) return false;
  std::string_view host = text.substr(0, colon);
  const std::string_view port = text.substr(colon + 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  const std::optional<std::uint64_t> number = ReadNumber(port, 65535);
  if (host.empty() || !number || *number == 0) return false;
  options.upstream_host = host;
  options.upstream_port = port;
  return true;
}

bool ReadOption(std::string_view name, std::string_view value, ProxyOptions& options) {
  if (name == "--listen") {
    const std::optional<std::uint64_t> port = ReadNumber(value, 65535);
    if (port) options.listen_port = static_cast<std::uint16_t>(*port);
    return port.has_value();
  }
  if (name == "--to") return ReadUpstream(value, options);
  if (name == "--delay-ms") {
    // A day at most keeps every stamp far inside the clock's range.
    const std::optional<std::uint64_t> delay = ReadNumber(value, 24 * 3600 * 1000);
    if (delay) options.shape.delay = std::chrono::milliseconds(*delay);
    return delay.has_value();
  }
  if (name == "--rate") {
    const std::optional<std::uint64_t> rate =
        ReadNumber(value, std::numeric_limits<std::uint64_t>::max());
    // Zero is refused here because in LinkShape it means no cap; leaving the option out gives
    // that.
    if (rate && *rate > 0) options.shape.rate = *rate;
    return rate && *rate > 0;
  }
  return false;
}

}  // namespace

std::optional<ProxyOptions> ParseOptions(std::span<char* const> arguments) {
  ProxyOptions options;
  bool listen_given = false;
  for (std::size_t index = 0; index < arguments.size(); index += 2) {
    const std::string_view name = arguments[index];
    // A name at the end without a value gets an empty one, which every option refuses.
    const char* value = index + 1 < arguments.size() ? arguments[index + 1] : "";
    if (!ReadOption(name, value, options)) {
      std::fprintf(stderr, "latency_proxy: unknown option or bad value: %s %s\n%s",
                   arguments[index], value, kUsage);
      return std::nullopt;
    }
    // Needs its own flag, as port 0 is a valid request and also the default.
    listen_given |= name == "--listen";
  }
  if (!listen_given || options.upstream_host.empty()) {
    std::fputs(kUsage, stderr);
    return std::nullopt;
  }
  return options;
}

}  // namespace latency_proxy
