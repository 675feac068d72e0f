/*
 * Saves and loads a token through one file in the test temporary directory, checking the text that
 * comes back, the results for damaged or empty content, and the file's permissions.
 */
#include "api/token_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "api/aes_filter.h"

namespace {

class TokenFile : public testing::Test {
 protected:
  // The file name is fixed, so a leftover would break the next test that expects it missing.
  void TearDown() override { std::filesystem::remove(file_); }

  void WritePlaintext(const std::string& plaintext) {
    // The filter is declared after the stream and so destroyed first, while the stream is still
    // open.
    std::ofstream stream(file_, std::ios::binary);
    oAESfilter filter(stream);
    filter << plaintext;
  }

  unsigned Mode() const {
    struct stat info {};
    stat(file_.c_str(), &info);
    return info.st_mode & 0777;
  }

  const std::filesystem::path file_ = std::filesystem::path(testing::TempDir()) / "token_file_test";
};

TEST_F(TokenFile, SavedTokenLoadsBack) {
  SaveToken(L"t\u00f6ken-\u4e2d-123", file_);
  EXPECT_EQ(LoadToken(file_), L"t\u00f6ken-\u4e2d-123");
}

TEST_F(TokenFile, UnreadableFilesGiveNoToken) {
  EXPECT_EQ(LoadToken(file_), L"");  // missing
  SaveToken(L"good-token", file_);
  std::filesystem::resize_file(file_, std::filesystem::file_size(file_) - 1);  // damaged
  EXPECT_EQ(LoadToken(file_), L"");
  WritePlaintext("");
  EXPECT_EQ(LoadToken(file_), L"");
}

TEST_F(TokenFile, OnlyTheFirstWordIsTheToken) {
  WritePlaintext("  first second\nthird");
  EXPECT_EQ(LoadToken(file_), L"first");
}

TEST_F(TokenFile, IsOwnerOnlyWhenCreatedAndWhenRewritten) {
  SaveToken(L"one", file_);
  EXPECT_EQ(Mode(), 0600u);
  // Widens the existing file, since a mode given at creation would not change it on the second
  // save.
  chmod(file_.c_str(), 0644);
  SaveToken(L"two", file_);
  EXPECT_EQ(Mode(), 0600u);
  EXPECT_EQ(LoadToken(file_), L"two");
}

}  // namespace
