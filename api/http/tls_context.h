// The TLS client context of the library's connections: the build's trust anchor as the only one
// trusted, TLS 1.2 at least, sessions kept for resumption, many records taken per read. Internal;
// the TLS connection is its user.
#pragma once

#include <openssl/types.h>

#include <memory>

struct SslContextFree {
  void operator()(SSL_CTX* context) const;
};
using SslContext = std::unique_ptr<SSL_CTX, SslContextFree>;

// A new context set up as above, made after OpenSSL's set-up, which runs once per process. Null
// when none can be made; OpenSSL's error queue then says why. Any thread; the caller owns it.
SslContext NewClientContext();
