// The TLS side of HttpsClient: context and trust anchor, the buffered SSL connect chain, server
// authentication on every handshake, the socket's time-outs, and the connection controls.
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "api/build_settings.h"
#include "api/http/receive_timeout.h"
#include "api/http_client.h"
#include "platform/sigpipe_guard.h"
#include "platform/socket.h"

std::once_flag HttpsClient::initialize;

namespace {

constexpr long kSessionLifetimeSeconds = 180;
constexpr std::size_t kReadAheadBytes = 256 * 1024;

std::string ConnectString() {
  return std::string(build_settings::api_host) + ":" + build_settings::api_port;
}

// Only the build's trust anchor is trusted: the store starts empty and the default locations are
// never loaded. The peer's chain must verify or the handshake fails.
void TrustOnlyTheAnchor(SSL_CTX* ctx, BIO*& certbio, X509*& cert) {
  certbio = BIO_new_mem_buf(build_settings::trust_anchor_pem, -1);
  cert = certbio ? PEM_read_bio_X509(certbio, nullptr, nullptr, nullptr) : nullptr;
  if (cert) X509_STORE_add_cert(SSL_CTX_get_cert_store(ctx), cert);
  SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
}

// Large downloads arrive as a stream of records; taking many of them per read of the socket
// saves most of the system calls and acknowledgements that one read per record costs.
void ReadManyRecordsAtOnce(SSL_CTX* ctx) {
  SSL_CTX_set_read_ahead(ctx, 1);
  SSL_CTX_set_default_read_buffer_len(ctx, kReadAheadBytes);
}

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

// A handshake that failed on the server's certificate says so with the verification code; any
// other failure shows OpenSSL's errors.
void ReportConnectFailure(SSL* ssl) {
  const long verify_result = ssl ? SSL_get_verify_result(ssl) : X509_V_OK;
  if (verify_result != X509_V_OK) {
    std::fprintf(stderr, "Certificate verification error: %i\n", static_cast<int>(verify_result));
  } else {
    std::fputs("Error attempting to connect\n", stderr);
    ERR_print_errors_fp(stderr);
  }
}

[[noreturn]] void EndProcess(int status) {
  std::fflush(stderr);
  std::exit(status);
}

}  // namespace

HttpsClient::HttpsClient(Unconnected) {
  std::call_once(initialize, [] {
    OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
  });
  ctx = SSL_CTX_new(TLS_client_method());
  if (!ctx) return;
  // The library's own default floor depends on its configuration and on the cipher the server
  // picks; older protocols are refused outright.
  SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
  SSL_CTX_set_timeout(ctx, kSessionLifetimeSeconds);
  ReadManyRecordsAtOnce(ctx);
  TrustOnlyTheAnchor(ctx, certbio, cert);

  bio = BIO_new_buffer_ssl_connect(ctx);
  if (bio) BIO_get_ssl(bio, &ssl);
  if (ssl) {
    SSL_set_mode(ssl, SSL_MODE_AUTO_RETRY);
    BIO_set_conn_hostname(bio, ConnectString().c_str());
  }
  if (BIO* tcp = bio ? BIO_find_type(bio, BIO_TYPE_CONNECT) : nullptr) {
    BIO_set_callback_arg(tcp, reinterpret_cast<char*>(&received_bytes));
    BIO_set_callback_ex(tcp, CountReceived);
  }
}

HttpsClient::HttpsClient() : HttpsClient(Unconnected{}) {
  if (!ctx) {
    ERR_print_errors_fp(stderr);
    EndProcess(1);
  }
  if (!ssl || !Connect()) {
    ReportConnectFailure(ssl);
    platform::SigpipeGuard no_sigpipe;
    BIO_free_all(bio);
    SSL_CTX_free(ctx);
    EndProcess(2);
  }
}

HttpsClient::~HttpsClient() {
  platform::SigpipeGuard
      no_sigpipe;  // freeing the chain sends close-notify, maybe to a closed socket
  BIO_free_all(certbio);
  X509_free(cert);
  BIO_free_all(bio);
  SSL_CTX_free(ctx);
}

// The TCP connect runs on its own first, so that the socket's time-outs and Abort() already cover
// the handshake. The handshake fails when the chain or the host name does not verify.
bool HttpsClient::Connect() {
  platform::SigpipeGuard no_sigpipe;
  BIO* tcp = BIO_find_type(bio, BIO_TYPE_CONNECT);
  if (!tcp || !NameTheServer(ssl) || BIO_do_connect(tcp) <= 0) return false;
  const int fd = static_cast<int>(BIO_get_fd(tcp, nullptr));
  platform::SetSocketTimeouts(fd, receive_timeout);
  {
    std::lock_guard lock(abort_mutex);
    if (aborted) return false;
    socket_fd = fd;
  }
  if (BIO_do_connect(bio) <= 0 || SSL_get_verify_result(ssl) != X509_V_OK) return false;
  connected = true;
  return true;
}

bool HttpsClient::EnsureConnected() {
  if (!ssl || IsAborted()) return false;
  if (connected) return true;
  if (Connect()) return true;
  Disconnect();
  return false;
}

void HttpsClient::Disconnect() {
  {
    std::lock_guard lock(abort_mutex);
    socket_fd = -1;  // before the reset closes it, so Abort() never reaches a recycled number
  }
  platform::SigpipeGuard no_sigpipe;
  BIO_reset(bio);
  ERR_clear_error();
  connected = false;
}

bool HttpsClient::IsAborted() {
  std::lock_guard lock(abort_mutex);
  return aborted;
}

void HttpsClient::Abort() {
  std::lock_guard lock(abort_mutex);
  aborted = true;
  if (socket_fd >= 0) platform::ShutDownSocket(socket_fd);
}

void HttpsClient::Reset() {
  if (!bio) return;
  Disconnect();
  std::lock_guard lock(abort_mutex);
  aborted = false;
}
