// The HTTPS client against the local service over TLS on loopback.
#include "api/http_client.h"

#include <gtest/gtest.h>

#include "tests/service_fixture.h"

namespace {

using kumulo_test::LocalService;

TEST(HttpsClientConnect, NothingListeningEndsTheProcessWithStatus2) {
  EXPECT_EXIT(HttpsClient(), testing::ExitedWithCode(2),
              "^Error attempting to connect\n.*Connection refused");
}

TEST(HttpsClientConnect, ForeignOrWrongCertificateEndsTheProcessWithStatus2) {
  // 20: the chain does not lead to the trust anchor; 62: the certificate names another host.
  const std::pair<const char*, const char*> cases[] = {
      {"foreign-server", "^Certificate verification error: 20\n$"},
      {"wronghost-server", "^Certificate verification error: 62\n$"},
  };
  for (const auto& [certificate, message] : cases) {
    LocalService service(certificate);
    EXPECT_EXIT(HttpsClient(), testing::ExitedWithCode(2), message) << certificate;
  }
}

}  // namespace
