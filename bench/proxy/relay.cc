#include "bench/proxy/relay.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

namespace latency_proxy {

namespace {

// The proxy forwards each read as soon as it is due; Nagle's algorithm on its own sockets would
// hold small pieces back for an acknowledgement and add delays of its own.
void SendAtOnce(int socket) {
  const int on = 1;
  ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

}  // namespace

Relay::Relay(int client, const Upstream& upstream, const LinkShape& shape)
    : upstream_(upstream), shape_(shape), client_(client) {}

Relay::~Relay() { CloseAll(); }

void Relay::Run() {
  if (ConnectUpstream()) Carry();
  CloseAll();
  finished_.store(true, std::memory_order_release);
}

void Relay::Stop() {
  std::lock_guard lock(lock_);
  stopping_ = true;
  for (std::optional<Direction>* direction : {&to_upstream_, &to_client_}) {
    if (*direction) (*direction)->Abort();
  }
  // Wakes the threads that wait in a read, a write or the connection attempt.
  for (const int socket : {client_, upstream_socket_}) {
    if (socket >= 0) ::shutdown(socket, SHUT_RDWR);
  }
}

// Only this thread changes upstream_socket_, always under the lock, so that Stop never shuts down
// a descriptor that has been closed and perhaps reused meanwhile.
bool Relay::ConnectUpstream() {
  int error = 0;
  for (const Upstream::Address& address : upstream_.addresses) {
    {
      std::lock_guard lock(lock_);
      if (stopping_) return false;
      upstream_socket_ = ::socket(address.storage.ss_family, SOCK_STREAM, 0);
      if (upstream_socket_ < 0) {
        error = errno;
        break;
      }
    }
    const auto* target = reinterpret_cast<const sockaddr*>(&address.storage);
    if (::connect(upstream_socket_, target, address.length) == 0) return true;
    error = errno;
    std::lock_guard lock(lock_);
    ::close(upstream_socket_);
    upstream_socket_ = -1;
  }
  std::fprintf(stderr, "latency_proxy: cannot connect to %s: %s\n", upstream_.name.c_str(),
               std::strerror(error));
  return false;
}

void Relay::Carry() {
  SendAtOnce(client_);
  SendAtOnce(upstream_socket_);
  {
    std::lock_guard lock(lock_);
    if (stopping_) return;
    to_upstream_.emplace(client_, upstream_socket_, shape_);
    to_client_.emplace(upstream_socket_, client_, shape_);
  }
  std::vector<std::thread> workers;
  try {
    for (Direction* direction : {&*to_upstream_, &*to_client_}) {
      workers.emplace_back(&Direction::Read, direction);
      workers.emplace_back(&Direction::Write, direction);
    }
  } catch (const std::system_error& error) {
    std::fprintf(stderr, "latency_proxy: cannot start a relay thread: %s\n", error.what());
    Stop();
  }
  for (std::thread& worker : workers) worker.join();
}

// The directions go with the sockets: their lines' memory is returned as soon as the connection
// ends, not only when the accept loop next collects finished relays.
void Relay::CloseAll() {
  std::lock_guard lock(lock_);
  to_upstream_.reset();
  to_client_.reset();
  for (int* socket : {&client_, &upstream_socket_}) {
    if (*socket >= 0) ::close(*socket);
    *socket = -1;
  }
}

}  // namespace latency_proxy
