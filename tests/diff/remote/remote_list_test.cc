// The list mode over an account in memory: its lines, digests, and its exit codes when the remote
// search or a digest cannot be made.
#include <gtest/gtest.h>

#include "diff/report/list_modes.h"
#include "tests/diff/remote/memory_account.h"
#include "tests/support/one_shot_digest.h"

namespace {

struct ModeRun {
  int exit_code;
  std::string out;
  std::string err;
};

class RemoteListTest : public MemoryAccount {
 protected:
  // Runs the list mode on the current store. With the default hash of 0 no digest is asked for;
  // HashFilter values are bits and can be combined with |.
  ModeRun List(const std::wstring& target, std::uint32_t hash = 0) {
    param::paramdata param;
    param.mode = param::list;
    param.remote.target = target;
    param.hash = hash;
    ModeRun listing;
    listing.exit_code = listKumulo(test_run->run, *store, param);
    listing.out = test_run->Out();
    listing.err = test_run->Err();
    return listing;
  }
};

TEST_F(RemoteListTest, FilesCarryTheirDigestsAndAFileWithoutKeepsItsLine) {
  const std::string md5_of_b = "\nMD5:" + OneShotDigest("MD5", "b") + "\n";
  const std::string md5_of_alpha = "\nMD5:" + OneShotDigest("MD5", "alpha") + "\n";
  ModeRun listing = List(L"/docs/", HashFilter::MD5);
  EXPECT_EQ(listing.exit_code, 0);
  EXPECT_EQ(listing.out, "B.txt" + md5_of_b + "\na.txt" + md5_of_alpha + "\na1\\\nsub\\\nzz\\\n");
  // The total of 5 counts the three folders along with the two files, though only the files are
  // downloaded.
  EXPECT_NE(listing.err.find("1/5 hash check:B.txt\n"), std::string::npos) << listing.err;
  EXPECT_EQ(store->downloads().size(), 2u);

  SetUp();
  store->FailDownload("Kumulo Vault Store/docs/a.txt",
                      kumulo_test::MemoryStore::DownloadFault::Failing());
  listing = List(L"/docs/", HashFilter::MD5);
  // One failed digest changes the exit code and ends the error output, but a.txt keeps its line
  // and B.txt its digest.
  EXPECT_EQ(listing.exit_code, 2);
  EXPECT_EQ(listing.out, "B.txt" + md5_of_b + "\na.txt\na1\\\nsub\\\nzz\\\n");
  EXPECT_TRUE(listing.err.ends_with("cannot hash \\docs\\a.txt\n")) << listing.err;
}

// Downloads that end last-queued first, one of them after a failed attempt, leave the lines, the
// progress and the exit code as they are when they end in order.
TEST_F(RemoteListTest, FilesThatFinishOutOfOrderLeaveTheListingAsItIs) {
  std::vector<ModeRun> runs;
  for (const bool reverse : {false, true}) {
    SetUp();
    for (const char* name : {"c.txt", "d.txt", "e.txt"}) {
      store->AddFile(std::string("Kumulo Vault Store/docs/") + name, name);
    }
    // The first attempt at d.txt fails and the retry succeeds, in both rounds alike, so any
    // difference between the runs comes from the order alone.
    store->FailDownload("Kumulo Vault Store/docs/d.txt",
                        kumulo_test::MemoryStore::DownloadFault::Failing(1));
    store->FinishInReverse(reverse);
    runs.push_back(List(L"/docs/", HashFilter::MD5 | HashFilter::SHA1));
    // Proves that the order really was reversed. Without this check the comparisons below would
    // also pass if both runs had downloaded in the same order.
    EXPECT_EQ(store->downloads().front(), reverse ? "Kumulo Vault Store/docs/e.txt"
                                                  : "Kumulo Vault Store/docs/B.txt");
  }
  EXPECT_EQ(runs[1].exit_code, runs[0].exit_code);
  EXPECT_EQ(runs[1].out, runs[0].out);
  EXPECT_EQ(runs[1].err, runs[0].err);
}

TEST_F(RemoteListTest, AListingThatFailsForGoodListsNothingAndEndsWithExitCode2) {
  // The empty path is the account's root, which the message names as \. Four failures in a row are
  // expected to outlast the retries.
  store->FailListing("", kumulo_test::MemoryStore::ListingFault::Failing(4));
  const ModeRun listing = List(L"/docs/");
  EXPECT_EQ(listing.exit_code, 2);
  EXPECT_EQ(listing.out, "");
  EXPECT_NE(listing.err.find("retry...\n"), std::string::npos) << listing.err;
  EXPECT_TRUE(listing.err.ends_with("\ncannot list remote folder \\\n")) << listing.err;
}

}  // namespace
