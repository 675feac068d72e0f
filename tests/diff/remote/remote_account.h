// An account on the local service for the tests of what crosses the wire on the remote side, with
// one API object signed in to it for the whole test suite, made as the program's test builds make
// theirs: with the library's internal settings, to reach the service on its port. It holds the Vault Store with
// docs/a.txt ("alpha"). Every test starts with no faults.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "api/client.h"
#include "tests/support/service_fixture.h"
#include "tests/support/sign_in_support.h"

class RemoteAccount : public testing::Test {
 protected:
  static void TearDownTestSuite();
  void SetUp() override;

  static inline std::unique_ptr<kumulo_test::LocalService> service;
  static inline std::unique_ptr<kumulo_test::WorkingDirectory> cwd;
  static inline std::unique_ptr<KumuloAPI> api;

 private:
  // Starts the service, fills the account and signs in.
  static void OpenAccount();
};
