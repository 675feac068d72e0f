// A port on the loopback interface where nothing answers, for tests of a run or a client that
// finds no service: a socket is bound to it and never listens, so connections are refused and no
// other process can take the port while the object lives.
#pragma once

namespace kumulo_test {

class ClosedPort {
 public:
  // Throws std::runtime_error when no port can be bound.
  ClosedPort();
  ~ClosedPort();
  ClosedPort(const ClosedPort&) = delete;
  ClosedPort& operator=(const ClosedPort&) = delete;

  int port() const { return port_; }

 private:
  int socket_ = -1;
  int port_ = 0;
};

}  // namespace kumulo_test
