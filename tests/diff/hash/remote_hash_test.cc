// Digests of remote files, downloaded straight into the hashing stream: what they are, what the
// progress shows, and how a download that fails is tried again and then given up.
#include "diff/hash/remote_hash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "diff/remote/kumulo_server.h"
#include "tests/diff/remote/remote_account.h"
#include "tests/support/one_shot_digest.h"

namespace {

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

class RemoteHashTest : public RemoteAccount {
 protected:
  // The file's identifier is the encoded form of its whole path below the account's root.
  Hashing Hash(const std::string& names, std::int64_t size, std::uint32_t mask) {
    testing::internal::CaptureStderr();
    Hashing hashing;
    hashing.text = RemoteFileHash(*api, kumulo_test::EncodedName(names), size,
                                  static_cast<HashFilter::Hash>(mask));
    hashing.err = testing::internal::GetCapturedStderr();
    return hashing;
  }

  static std::wstring Md5Sha256(const std::string& content) {
    return UTF8toWideChar("\nMD5:" + OneShotDigest("MD5", content) +
                          "\nSHA256:" + OneShotDigest("SHA256", content) + "\n");
  }
};

TEST_F(RemoteHashTest, DigestsAreThoseOfTheStoredBytes) {
  const Hashing hashing = Hash("Kumulo Vault Store/docs/a.txt", 5, kMd5Sha256);
  EXPECT_EQ(hashing.text, Md5Sha256("alpha"));
  EXPECT_TRUE(hashing.err.starts_with("download...\n")) << hashing.err;
  EXPECT_NE(hashing.err.find("5 / 5 bytes (100.00 %) processed...("), std::string::npos);
  EXPECT_TRUE(hashing.err.ends_with("\ndone.\n")) << hashing.err;
}

TEST_F(RemoteHashTest, AnEmptyFileNeedsNoRequestAndItsProgressDividesByNothing) {
  std::ofstream(Disk("Kumulo Vault Store/empty.txt"));
  const Hashing hashing = Hash("Kumulo Vault Store/empty.txt", 0, kMd5Sha256);
  EXPECT_EQ(hashing.text, Md5Sha256(""));
  EXPECT_EQ(hashing.err,
            "download...\n0 / 0 bytes (100.00 %) processed...(0.00 MiB/sec)\r\ndone.\n");
  EXPECT_EQ(DownloadsSinceStart(), 0u);
}

TEST_F(RemoteHashTest, AFailedDownloadIsTriedThreeTimesAndThenGivesNoDigest) {
  // Every ranged reply a byte short: a download gives up after six wrong replies.
  const std::string short_replies =
      R"([{"match": {"path_prefix": "/v1/files/"}, "wrong_range_length": -1, "count": )";
  const struct {
    int wrong_replies;
    std::size_t failed_attempts;
  } cases[] = {{6, 1}, {12, 2}, {18, 3}, {1000, 3}};
  for (const auto& c : cases) {
    SetUp();
    service->SetFaults(short_replies + std::to_string(c.wrong_replies) + "}]");
    const Hashing hashing = Hash("Kumulo Vault Store/docs/a.txt", 5, kMd5Sha256);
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

// A final status or a file that changed since it was listed gives the same answer however often
// it is asked: one attempt, and the reason in the line that makes the output incomplete.
TEST_F(RemoteHashTest, AFileRefusedOrChangedIsNotTriedAgainAndTheLineSaysWhy) {
  const struct {
    std::string faults;
    std::string line;
  } cases[] = {
      {R"([{"match": {"path_prefix": "/v1/files/"}, "status": 404}])",
       "cannot hash \\docs\\a.txt: the service answered 404\n"},
      {R"([{"match": {"path_prefix": "/v1/files/"}, "status": 302}])",
       "cannot hash \\docs\\a.txt: the service answered 302\n"},
      {R"([{"range_total_delta": 3}])", "remote file changed during the check: \\docs\\a.txt\n"},
  };
  for (const auto& c : cases) {
    SetUp();
    SCOPED_TRACE(c.faults);
    const std::vector<KumuloFileItem> docs = KumuloServer(*api).listKumuloDir(L"\\docs\\", false);
    const auto a =
        std::find_if(docs.begin(), docs.end(), [](auto& item) { return item.name == L"a.txt"; });
    ASSERT_NE(a, docs.end());
    service->SetFaults(c.faults);
    testing::internal::CaptureStderr();
    EXPECT_EQ(RemoteItemHash(*api, *a, HashFilter::MD5), std::nullopt);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Occurrences(err, "download...\n"), 1u) << err;
    EXPECT_TRUE(err.ends_with("\ndownload failed. \n" + c.line)) << err;
    EXPECT_EQ(DownloadsSinceStart(), 1u);
  }
}

TEST_F(RemoteHashTest, AnIdentifierThatCannotBeOneFailsEveryAttemptAtOnce) {
  testing::internal::CaptureStderr();
  const auto text = RemoteFileHash(*api, "a+b", 5, HashFilter::MD5);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(text.has_value());
  EXPECT_EQ(Occurrences(err, "Invalid File id"), 3u) << err;
  EXPECT_EQ(DownloadsSinceStart(), 0u);
}

}  // namespace
