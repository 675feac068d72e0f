// Digests of remote files from a store in memory, downloaded several at a time straight into
// hashing streams: what they are, what the progress shows, how a download that fails is tried
// again and then given up, and that digests come in the planned order whatever order the files
// finish in.
#include "diff/hash/remote_digests.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "diff/remote/kumulo_server.h"
#include "tests/diff/remote/memory_account.h"
#include "tests/support/one_shot_digest.h"

namespace {

using Fault = kumulo_test::MemoryStore::DownloadFault;
constexpr std::uint32_t kMd5Sha256 = HashFilter::MD5 | HashFilter::SHA256;

struct Hashing {
  std::optional<std::wstring> text;
  std::string err;
};

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

class RemoteHashTest : public MemoryAccount {
 protected:
  // As on a terminal, where the progress lines are shown.
  void SetUp() override {
    MemoryAccount::SetUp();
    test_run.emplace(kumulo_test::TestRun::QuickSettings(), nullptr, true);
    docs_.clear();
  }

  // The items of the folder docs, by name.
  const KumuloFileItem& Item(const std::wstring& name) {
    if (docs_.empty()) {
      docs_ = *KumuloServer(*store, test_run->run).listKumuloDir(L"\\docs\\", false);
      (void)test_run->Err();  // the listing's lines are not the digests'
    }
    const auto found =
        std::find_if(docs_.begin(), docs_.end(), [&](auto& item) { return item.name == name; });
    EXPECT_NE(found, docs_.end()) << WideChartoUTF8(name);
    return *found;
  }

  RemoteDigests Plan(const std::vector<std::wstring>& names, std::uint32_t mask,
                     std::size_t ahead = 8) {
    std::vector<const KumuloFileItem*> items;
    for (const std::wstring& name : names) items.push_back(&Item(name));
    return RemoteDigests(*store, test_run->run, static_cast<HashFilter::Hash>(mask),
                         std::move(items), ahead);
  }

  Hashing Hash(const std::wstring& name, std::uint32_t mask) {
    Hashing hashing;
    hashing.text = Plan({name}, mask).TakeNext();
    hashing.err = test_run->ErrLines();
    return hashing;
  }

  static std::wstring Md5Sha256(const std::string& content) {
    return UTF8toWideChar("\nMD5:" + OneShotDigest("MD5", content) +
                          "\nSHA256:" + OneShotDigest("SHA256", content) + "\n");
  }

  std::vector<KumuloFileItem> docs_;
};

TEST_F(RemoteHashTest, DigestsAreThoseOfTheStoredBytes) {
  const Hashing hashing = Hash(L"a.txt", kMd5Sha256);
  EXPECT_EQ(hashing.text, Md5Sha256("alpha"));
  EXPECT_TRUE(hashing.err.starts_with("download...\n")) << hashing.err;
  EXPECT_NE(test_run->Err().find("\r0/0 files  "), std::string::npos);  // the progress line
  EXPECT_TRUE(hashing.err.ends_with("\ndone.\n")) << hashing.err;
}

TEST_F(RemoteHashTest, AnEmptyFileHasTheDigestsOfNothing) {
  store->AddFile("Kumulo Vault Store/docs/empty.txt", "");
  const Hashing hashing = Hash(L"empty.txt", kMd5Sha256);
  EXPECT_EQ(hashing.text, Md5Sha256(""));
  EXPECT_EQ(hashing.err, "download...\n\ndone.\n");
}

TEST_F(RemoteHashTest, AFailedDownloadIsTriedThreeTimesAndThenGivesNoDigest) {
  const struct {
    int failures;
    std::size_t failed_attempts;
  } cases[] = {{1, 1}, {2, 2}, {3, 3}, {-1, 3}};
  for (const auto& c : cases) {
    SetUp();
    store->FailDownload("Kumulo Vault Store/docs/a.txt", Fault::Failing(c.failures));
    const Hashing hashing = Hash(L"a.txt", kMd5Sha256);
    SCOPED_TRACE(hashing.err);
    if (c.failed_attempts < 3) {
      EXPECT_EQ(hashing.text, Md5Sha256("alpha"));
    } else {
      EXPECT_EQ(hashing.text, std::nullopt);
    }
    EXPECT_EQ(Occurrences(hashing.err, "download...\n"),
              std::min<std::size_t>(c.failed_attempts + 1, 3));
    EXPECT_EQ(Occurrences(hashing.err, "\ndownload failed. \n"), c.failed_attempts);
  }
}

// Redraws are for someone watching a terminal; a quiet run keeps only what went wrong.
TEST_F(RemoteHashTest, ProgressAndChatterFollowTheTerminalAndQuiet) {
  const struct {
    bool terminal, quiet;
    const char* err;
  } cases[] = {
      {false, false, "download...\n\ndone.\n"},
      {false, true, ""},
      {true, true, ""},
  };
  for (const auto& c : cases) {
    SetUp();
    Item(L"a.txt");
    test_run.emplace(kumulo_test::TestRun::QuickSettings(), nullptr, c.terminal);
    test_run->run.console.SetQuiet(c.quiet);
    const Hashing hashing = Hash(L"a.txt", kMd5Sha256);
    EXPECT_EQ(hashing.text, Md5Sha256("alpha"));
    EXPECT_EQ(hashing.err, c.err) << c.terminal << c.quiet;
  }
  SetUp();
  Item(L"a.txt");
  test_run.emplace(kumulo_test::TestRun::QuickSettings(), nullptr, false);
  test_run->run.console.SetQuiet(true);
  store->FailDownload("Kumulo Vault Store/docs/a.txt", Fault::Failing(1));
  EXPECT_EQ(Hash(L"a.txt", kMd5Sha256).err, "\ndownload failed. \n");
}

// A silent service gets one more attempt, no third.
TEST_F(RemoteHashTest, ASilentServiceIsAskedTwice) {
  store->FailDownload("Kumulo Vault Store/docs/a.txt", Fault::Ending(DownloadFailure::timed_out));
  const Hashing hashing = Hash(L"a.txt", kMd5Sha256);
  EXPECT_EQ(hashing.text, std::nullopt);
  EXPECT_EQ(store->downloads().size(), 2u);
}

// A final status or a file that changed since it was listed gives the same answer however often
// it is asked: one attempt, and the reason in the line that makes the output incomplete.
TEST_F(RemoteHashTest, AFileRefusedOrChangedIsNotTriedAgainAndTheLineSaysWhy) {
  const struct {
    Fault fault;
    std::string line;
  } cases[] = {
      {Fault::Ending(DownloadFailure::refused, 404),
       "cannot hash \\docs\\a.txt: the service answered 404\n"},
      {Fault::Ending(DownloadFailure::refused, 302),
       "cannot hash \\docs\\a.txt: the service answered 302\n"},
      {Fault::Ending(DownloadFailure::changed),
       "remote file changed during the check: \\docs\\a.txt\n"},
  };
  for (const auto& c : cases) {
    SetUp();
    SCOPED_TRACE(c.line);
    store->FailDownload("Kumulo Vault Store/docs/a.txt", c.fault);
    const Hashing hashing = Hash(L"a.txt", HashFilter::MD5);
    EXPECT_EQ(hashing.text, std::nullopt);
    EXPECT_EQ(Occurrences(hashing.err, "download...\n"), 1u) << hashing.err;
    EXPECT_TRUE(hashing.err.ends_with("\ndownload failed. \n" + c.line)) << hashing.err;
    EXPECT_EQ(test_run->run.console.IncompleteReports(), 1u);
  }
}

// Files that finish last-queued first still give their digests, and their lines, in the planned
// order; a file that failed before it was asked for shows that attempt when it is.
TEST_F(RemoteHashTest, DigestsComeInThePlannedOrderWhateverOrderTheFilesFinishIn) {
  store->FinishInReverse(true);
  store->FailDownload("Kumulo Vault Store/docs/B.txt", Fault::Failing(1));
  store->AddFile("Kumulo Vault Store/docs/c.txt", "charlie");
  RemoteDigests digests = Plan({L"a.txt", L"B.txt", L"c.txt"}, HashFilter::MD5);
  EXPECT_EQ(digests.TakeNext(), L"\nMD5:" + UTF8toWideChar(OneShotDigest("MD5", "alpha")) + L"\n");
  const std::string first = test_run->ErrLines();
  EXPECT_EQ(digests.TakeNext(), L"\nMD5:" + UTF8toWideChar(OneShotDigest("MD5", "b")) + L"\n");
  const std::string second = test_run->ErrLines().substr(first.size());
  EXPECT_EQ(first, "download...\n\ndone.\n");
  EXPECT_TRUE(second.starts_with("download...\n\ndownload failed. \ndownload...\n")) << second;
  EXPECT_TRUE(second.ends_with("\ndone.\n")) << second;
  EXPECT_NE(store->downloads().front(), "Kumulo Vault Store/docs/a.txt")
      << "the files did finish out of order";
}

// No more than the files asked for and those ahead are in flight, and the plan's end cancels
// what it still has in flight.
TEST_F(RemoteHashTest, OnlyTheFilesAheadAreQueuedAndTheRestIsCancelled) {
  std::vector<std::wstring> names;
  for (int i = 0; i < 10; ++i) {
    const std::wstring name = L"f" + std::to_wstring(i) + L".txt";
    store->AddFile("Kumulo Vault Store/docs/" + WideChartoUTF8(name), "content");
    names.push_back(name);
  }
  {
    RemoteDigests digests = Plan(names, HashFilter::MD5, 3);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(digests.TakeNext());
  }
  EXPECT_LE(store->most_queued(), 4u);
  EXPECT_EQ(store->Next(std::chrono::milliseconds(0)), std::nullopt);
}

}  // namespace
