// The account that the tests of the remote side use, held in memory:
//
//   Kumulo Vault Store/  top.txt  docs/{a.txt B.txt a1/{x.txt y.txt} sub/ zz/x.txt}
//   Photos/2014/p.jpg    mounted in the product folder, outside the Vault Store
//   Archive/old.txt      mounted elsewhere
//   Loose/l.txt          not mounted
//
// Everything is dated 2020-01-01 00:00 UTC. Every test starts with a fresh store and a fresh run
// whose pauses last no time.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/diff/remote/memory_store.h"
#include "tests/support/test_run.h"

class MemoryAccount : public testing::Test {
 protected:
  void SetUp() override;

  // A listing as the store records it: the folder's names below the root, " deep" for a
  // whole-subtree listing.
  static std::string Listing(const std::string& names, bool deep = false) {
    return names + (deep ? " deep" : "");
  }

  std::optional<kumulo_test::MemoryStore> store;
  std::optional<kumulo_test::TestRun> test_run;
};
