// One TLS connection to the service on the build's host: the buffered connect chain over a TCP
// socket, the server authenticated on every handshake, the socket's time-outs, and the controls
// that close or interrupt the connection. Internal; the HTTP exchange writes and reads through it.
#pragma once

#include <openssl/types.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "api/http/bio_source.h"
#include "api/http/tls_context.h"

// Owns the context, the chain and the socket. The owner thread calls every member except Abort()
// and ReceivedBytes(), which any thread may call at any time. Neither copyable nor movable.
class TlsConnection {
 public:
  // Sets the connection up for `port` on the build's API host, without connecting; the socket
  // will wait `receive_timeout` for the next bytes. When no context or chain can be made, every
  // connect fails.
  TlsConnection(int port, std::chrono::milliseconds receive_timeout);
  // Closes the connection; the close-notify it sends to a peer that is gone raises no SIGPIPE.
  ~TlsConnection();
  TlsConnection(const TlsConnection&) = delete;
  TlsConnection& operator=(const TlsConnection&) = delete;

  // Connects now, or ends the process: exit status 1 with OpenSSL's errors when no context could
  // be made; exit status 2 with "Certificate verification error: <code>" when the server's
  // certificate did not verify, and with "cannot connect to HOST:PORT: REASON" for any other
  // failure (the system's reason, such as "Connection refused", or else OpenSSL's).
  void ConnectOrEndProcess();
  // True when an authenticated connection is open, connecting first when none is. False when it
  // cannot be made or the connection is aborted; a failed attempt leaves nothing half open.
  bool EnsureConnected();
  // Closes the connection and keeps the TLS session for resumption; the next EnsureConnected()
  // connects and authenticates the server again.
  void Disconnect();
  // From any thread: shuts the socket down, so that a blocked read or write ends at once, and
  // makes every later connect fail until Reset().
  void Abort();
  // Disconnects and clears an Abort().
  void Reset();

  // Writes all of `data` into the chain; false when the connection failed first.
  bool Write(const char* data, std::size_t size);
  // Sends whatever the chain's buffer still holds.
  void Flush();
  // The bytes arriving on the connection, read through the chain.
  BioSource Incoming() { return BioSource(chain_); }
  // Bytes received on the socket over the connection's life, as they arrive.
  std::uint64_t ReceivedBytes() const { return received_bytes_.load(std::memory_order_relaxed); }

 private:
  bool Connect();
  bool IsAborted();
  void FreeChain();

  const std::chrono::milliseconds receive_timeout_;
  const std::string address_;  // "HOST:PORT"
  SslContext context_;
  BIO* chain_ = nullptr;  // buffer -> SSL -> TCP connect; owned
  SSL* ssl_ = nullptr;    // the session inside the chain, owned by it
  bool connected_ = false;
  std::atomic<std::uint64_t> received_bytes_{0};

  // Shared with Abort() on other threads.
  std::mutex abort_mutex_;
  int socket_fd_ = -1;    // the connected socket, -1 while there is none
  bool aborted_ = false;  // set by Abort(), cleared by Reset()
};
