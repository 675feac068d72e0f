#include "tests/diff/remote/remote_account.h"

#include <filesystem>
#include <fstream>

#include "tests/support/service_clients.h"

void RemoteAccount::OpenAccount() {
  service = std::make_unique<kumulo_test::LocalService>();
  const std::filesystem::path docs = service->root() / "Kumulo Vault Store" / "docs";
  std::filesystem::create_directories(docs);
  std::ofstream(docs / "a.txt", std::ios::binary) << "alpha";
  cwd = std::make_unique<kumulo_test::WorkingDirectory>(service->scratch());
  std::unique_ptr<KumuloAPI> signed_in = MakeKumuloAPI(kumulo_test::SettingsFor(*service));
  ASSERT_EQ(signed_in->Grant_token(kumulo_test::ObtainCode(*service)), 0);
  api = std::move(signed_in);
}

void RemoteAccount::TearDownTestSuite() {
  api.reset();
  cwd.reset();
  service.reset();
}

// The account opens with the suite's first test rather than in the suite's set-up: GoogleTest
// reports the tests of a suite whose set-up failed as skipped, and a service that cannot start
// must fail them.
void RemoteAccount::SetUp() {
  if (!api) {
    ASSERT_NO_FATAL_FAILURE(OpenAccount());
  }
  service->SetFaults("[]");
}
