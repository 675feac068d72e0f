// A TCP relay for benchmarks: it listens on 127.0.0.1 and relays every connection to HOST:PORT
// with each direction delayed by D milliseconds and, optionally, capped at R bytes per second, so
// that a client and its peers can be compared over a slower path than loopback. The bytes pass
// unchanged (TLS goes through untouched), and a close or half-close of one side reaches the other
// once the bytes before it have.
//
//   latency_proxy --listen PORT --to HOST:PORT [--delay-ms D] [--rate BYTES_PER_SECOND]
//
// Prints "listening on 127.0.0.1:N" once it accepts connections (PORT 0 picks a free port). Ends
// on SIGTERM or SIGINT with exit status 0; 2 for a wrong command line, 1 when HOST does not
// resolve or the port cannot be had.
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <span>
#include <thread>

#include "bench/proxy/options.h"
#include "bench/proxy/sessions.h"
#include "bench/proxy/upstream.h"

namespace {

volatile std::sig_atomic_t stop_requested = 0;

extern "C" void RequestStop(int) { stop_requested = 1; }

// Blocks SIGTERM and SIGINT on this thread and so on every thread it starts later; returns the
// mask that lets them in again, under which the accept loop waits. The signals then arrive only
// while the loop waits, and a signal that came just before the wait is taken by it.
sigset_t TakeStopSignalsInTheLoopOnly() {
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  sigset_t waiting;
  pthread_sigmask(SIG_BLOCK, &stop_signals, &waiting);
  sigdelset(&waiting, SIGTERM);
  sigdelset(&waiting, SIGINT);
  struct sigaction action {};
  action.sa_handler = RequestStop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  return waiting;
}

// A listening socket on 127.0.0.1:`port`, or -1 after a message on standard error.
int Listen(std::uint16_t port) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  const int on = 1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (listener < 0 || ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
      ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, SOMAXCONN) != 0) {
    std::fprintf(stderr, "latency_proxy: cannot listen on 127.0.0.1:%u: %s\n", port,
                 std::strerror(errno));
    if (listener >= 0) ::close(listener);
    return -1;
  }
  return listener;
}

unsigned BoundPort(int listener) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

// A connection that cannot be accepted stays in the queue and the listener stays ready: when the
// process is out of descriptors or memory, pause rather than spin on it.
void ReportAcceptFailure(int error) {
  std::fprintf(stderr, "latency_proxy: cannot accept a connection: %s\n", std::strerror(error));
  if (error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

void AcceptUntilStopped(int listener, const sigset_t& waiting, latency_proxy::Sessions& sessions) {
  pollfd ready{listener, POLLIN, 0};
  while (!stop_requested) {
    if (::ppoll(&ready, 1, nullptr, &waiting) < 0) continue;  // a stop signal came
    const int client = ::accept(listener, nullptr, nullptr);
    if (client >= 0) {
      sessions.Start(client);
    } else if (errno != ECONNABORTED) {
      ReportAcceptFailure(errno);
    }
    sessions.Reap();
  }
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = latency_proxy::ParseOptions(std::span(argv + 1, argc - 1));
  if (!options) return 2;
  const auto upstream = latency_proxy::Resolve(options->upstream_host, options->upstream_port);
  if (!upstream) return 1;
  const sigset_t waiting = TakeStopSignalsInTheLoopOnly();
  const int listener = Listen(options->listen_port);
  if (listener < 0) return 1;
  std::printf("listening on 127.0.0.1:%u\n", BoundPort(listener));
  std::fflush(stdout);
  {
    latency_proxy::Sessions sessions(*upstream, options->shape);
    AcceptUntilStopped(listener, waiting, sessions);
  }
  ::close(listener);
  return 0;
}
