#include "api/http/tls_context.h"

#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <cstddef>
#include <mutex>

#include "api/build_settings.h"

namespace {

constexpr long kSessionLifetimeSeconds = 180;
constexpr std::size_t kReadAheadBytes = 256 * 1024;

// OpenSSL's own state is the process's: its error strings are loaded once, for every client.
std::once_flag openssl_initialized;

// Only the build's trust anchor is trusted: the store starts empty and the default locations are
// never loaded. The peer's chain must verify or the handshake fails. The store keeps a reference
// of its own to the anchor.
void TrustOnlyTheAnchor(SSL_CTX* ctx) {
  BIO* pem = BIO_new_mem_buf(build_settings::trust_anchor_pem, -1);
  X509* anchor = pem ? PEM_read_bio_X509(pem, nullptr, nullptr, nullptr) : nullptr;
  if (anchor) X509_STORE_add_cert(SSL_CTX_get_cert_store(ctx), anchor);
  X509_free(anchor);
  BIO_free(pem);
  SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
}

// Large downloads arrive as a stream of records; taking many of them per read of the socket
// saves most of the system calls and acknowledgements that one read per record costs.
void ReadManyRecordsAtOnce(SSL_CTX* ctx) {
  SSL_CTX_set_read_ahead(ctx, 1);
  SSL_CTX_set_default_read_buffer_len(ctx, kReadAheadBytes);
}

}  // namespace

void SslContextFree::operator()(SSL_CTX* context) const { SSL_CTX_free(context); }

SslContext NewClientContext() {
  std::call_once(openssl_initialized, [] {
    OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
  });
  SslContext ctx(SSL_CTX_new(TLS_client_method()));
  if (!ctx) return ctx;
  // The library's own default floor depends on its configuration and on the cipher the server
  // picks; older protocols are refused outright.
  SSL_CTX_set_min_proto_version(ctx.get(), TLS1_2_VERSION);
  SSL_CTX_set_timeout(ctx.get(), kSessionLifetimeSeconds);
  ReadManyRecordsAtOnce(ctx.get());
  TrustOnlyTheAnchor(ctx.get());
  return ctx;
}
