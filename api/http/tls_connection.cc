#include "api/http/tls_connection.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "api/build_settings.h"
#include "platform/sigpipe_guard.h"
#include "platform/socket.h"

namespace {

constexpr std::size_t kMaxWrite = std::size_t{1} << 30;  // BIO_write takes an int count

// The host name to check and to send as SNI. Set on the session before every handshake, since a
// reset session must not fall back to a check without a name.
bool NameTheServer(SSL* ssl) {
  SSL_set_hostflags(ssl, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
  return SSL_set1_host(ssl, build_settings::api_host) == 1 &&
         SSL_set_tlsext_host_name(ssl, build_settings::api_host) == 1;
}

// Counts what the socket delivers as it arrives: the chain's buffer stage may wait for a whole
// large read, and a download's watch must see bytes however slowly they come.
long CountReceived(BIO* b, int oper, const char*, std::size_t, int, long, int ret,
                   std::size_t* processed) {
  if (oper == (BIO_CB_READ | BIO_CB_RETURN) && ret > 0 && processed) {
    reinterpret_cast<std::atomic<std::uint64_t>*>(BIO_get_callback_arg(b))
        ->fetch_add(*processed, std::memory_order_relaxed);
  }
  return ret;
}

// Why a connection could not be made, in a few words: the system's, when a call to it failed (no
// one listening, no route, no such host), else those of OpenSSL's last error (a handshake that
// failed). Empties OpenSSL's error queue.
std::string ConnectFailureReason() {
  std::string reason = "no connection";
  while (const unsigned long error = ERR_get_error()) {
    if (ERR_SYSTEM_ERROR(error)) {
      reason = std::strerror(ERR_GET_REASON(error));
      ERR_clear_error();
      break;
    }
    if (const char* text = ERR_reason_error_string(error)) reason = text;
  }
  return reason;
}

// A handshake that failed on the server's certificate says so with the verification code; any
// other failure says which address could not be reached, and why, on one line.
void ReportConnectFailure(SSL* ssl, const std::string& address) {
  const long verify_result = ssl ? SSL_get_verify_result(ssl) : X509_V_OK;
  if (verify_result != X509_V_OK) {
    std::fprintf(stderr, "Certificate verification error: %i\n", static_cast<int>(verify_result));
  } else {
    std::fprintf(stderr, "cannot connect to %s: %s\n", address.c_str(),
                 ConnectFailureReason().c_str());
  }
}

[[noreturn]] void EndProcess(int status) {
  std::fflush(stderr);
  std::exit(status);
}

}  // namespace

TlsConnection::TlsConnection(int port, std::chrono::milliseconds receive_timeout)
    : receive_timeout_(receive_timeout),
      address_(std::string(build_settings::api_host) + ":" + std::to_string(port)),
      context_(NewClientContext()) {
  if (!context_) return;
  chain_ = BIO_new_buffer_ssl_connect(context_.get());
  if (chain_) BIO_get_ssl(chain_, &ssl_);
  if (ssl_) {
    SSL_set_mode(ssl_, SSL_MODE_AUTO_RETRY);
    BIO_set_conn_hostname(chain_, address_.c_str());
  }
  if (BIO* tcp = chain_ ? BIO_find_type(chain_, BIO_TYPE_CONNECT) : nullptr) {
    BIO_set_callback_arg(tcp, reinterpret_cast<char*>(&received_bytes_));
    BIO_set_callback_ex(tcp, CountReceived);
  }
}

TlsConnection::~TlsConnection() { FreeChain(); }

// Freeing the chain sends close-notify, maybe to a socket that the peer has closed.
void TlsConnection::FreeChain() {
  platform::SigpipeGuard no_sigpipe;
  BIO_free_all(chain_);
  chain_ = nullptr;
  ssl_ = nullptr;
}

// What was made is released before the process ends, so that a leak check at exit finds nothing
// of a client that never connected.
void TlsConnection::ConnectOrEndProcess() {
  if (!context_) {
    ERR_print_errors_fp(stderr);
    EndProcess(1);
  }
  if (ssl_ && Connect()) return;
  ReportConnectFailure(ssl_, address_);
  FreeChain();
  context_.reset();
  EndProcess(2);
}

// The TCP connect runs on its own first, so that the socket's time-outs and Abort() already cover
// the handshake. The handshake fails when the chain or the host name does not verify.
bool TlsConnection::Connect() {
  platform::SigpipeGuard no_sigpipe;
  BIO* tcp = BIO_find_type(chain_, BIO_TYPE_CONNECT);
  if (!tcp || !NameTheServer(ssl_) || BIO_do_connect(tcp) <= 0) return false;
  const int fd = static_cast<int>(BIO_get_fd(tcp, nullptr));
  platform::SetSocketTimeouts(fd, receive_timeout_);
  {
    std::lock_guard lock(abort_mutex_);
    if (aborted_) return false;
    socket_fd_ = fd;
  }
  if (BIO_do_connect(chain_) <= 0 || SSL_get_verify_result(ssl_) != X509_V_OK) return false;
  connected_ = true;
  return true;
}

bool TlsConnection::EnsureConnected() {
  if (!ssl_ || IsAborted()) return false;
  if (connected_) return true;
  if (Connect()) return true;
  Disconnect();
  return false;
}

void TlsConnection::Disconnect() {
  {
    std::lock_guard lock(abort_mutex_);
    socket_fd_ = -1;  // before the reset closes it, so Abort() never reaches a recycled number
  }
  platform::SigpipeGuard no_sigpipe;
  BIO_reset(chain_);
  ERR_clear_error();
  connected_ = false;
}

bool TlsConnection::IsAborted() {
  std::lock_guard lock(abort_mutex_);
  return aborted_;
}

void TlsConnection::Abort() {
  std::lock_guard lock(abort_mutex_);
  aborted_ = true;
  if (socket_fd_ >= 0) platform::ShutDownSocket(socket_fd_);
}

void TlsConnection::Reset() {
  if (!chain_) return;
  Disconnect();
  std::lock_guard lock(abort_mutex_);
  aborted_ = false;
}

bool TlsConnection::Write(const char* data, std::size_t size) {
  while (size > 0) {
    const int written = BIO_write(chain_, data, static_cast<int>(std::min(size, kMaxWrite)));
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

void TlsConnection::Flush() { BIO_flush(chain_); }
