// An account on the local service for the tests of the remote side, with one API object signed in
// to it for the whole test suite:
//
//   Kumulo Vault Store/  top.txt  docs/{a.txt B.txt a1/{x.txt y.txt} sub/ zz/x.txt}
//   Photos/2014/p.jpg    mounted in the product folder, outside the Vault Store
//   Archive/old.txt      mounted elsewhere
//   Loose/l.txt          not mounted
//
// Every test starts with empty path maps, no faults and a listing retry pause of 1 ms.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "api/client.h"
#include "tests/support/service_fixture.h"
#include "tests/support/sign_in_support.h"

class RemoteAccount : public testing::Test {
 protected:
  static void TearDownTestSuite();
  void SetUp() override;

  // The target of a listing request for the folder at `names` ("/"-separated below the account
  // root, "" for the root), followed by " deep" for a whole-subtree listing.
  static std::string Listing(const std::string& names, bool deep = false);
  // The listing requests made since the test began, in the same form.
  std::vector<std::string> ListingsSinceStart() const;
  // The file downloads made since the test began.
  std::size_t DownloadsSinceStart() const;
  // The account's file at `names`.
  static std::filesystem::path Disk(const std::string& names);

  static inline std::unique_ptr<kumulo_test::LocalService> service;
  static inline std::unique_ptr<kumulo_test::WorkingDirectory> cwd;
  static inline std::unique_ptr<KumuloAPI> api;
  std::size_t requests_before_ = 0;

 private:
  // Starts the service, fills the account and signs in.
  static void OpenAccount();
  // The requests the service logged since the test began.
  std::vector<kumulo_test::LoggedRequest> RequestsSinceStart() const;
};
