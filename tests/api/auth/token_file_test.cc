#include "api/auth/token_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "api/auth/aes_filter.h"
#include "tests/support/scratch_directory.h"

namespace {

namespace fs = std::filesystem;

// Each test works in a directory of its own, which holds "token" and whatever a case plants.
class TokenFile : public testing::Test {
 protected:
  void WritePlaintext(const std::string& plaintext) {
    std::ofstream stream(file_, std::ios::binary);
    oAESfilter filter(stream);
    filter << plaintext;
  }

  static unsigned Mode(const fs::path& path) {
    struct stat info {};
    lstat(path.c_str(), &info);
    return info.st_mode & 0777;
  }

  // Whatever "token" is after a save must be a regular owner-only file holding `token`.
  void ExpectSavedAsOwnFile(const std::wstring& token) {
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file_)));
    EXPECT_EQ(Mode(file_), 0600u);
    EXPECT_EQ(LoadToken(file_), token);
  }

  const kumulo_test::ScratchDirectory scratch_{"token_file_test-"};
  const fs::path dir_ = scratch_.path();
  const fs::path file_ = dir_ / "token";
};

TEST_F(TokenFile, SavedTokenLoadsBack) {
  EXPECT_EQ(SaveToken(L"t\u00f6ken-\u4e2d-123", file_), 0);
  EXPECT_EQ(LoadToken(file_), L"t\u00f6ken-\u4e2d-123");
}

TEST_F(TokenFile, UnreadableFilesGiveNoToken) {
  EXPECT_EQ(LoadToken(file_), L"");  // missing
  SaveToken(L"good-token", file_);
  fs::resize_file(file_, fs::file_size(file_) - 1);  // damaged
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
  EXPECT_EQ(Mode(file_), 0600u);
  chmod(file_.c_str(), 0644);
  SaveToken(L"two", file_);
  ExpectSavedAsOwnFile(L"two");
}

// What someone may have put at "token": none of it is followed, waited on or read without bound.
TEST_F(TokenFile, AnythingButARegularFileIsNoToken) {
  const struct {
    const char* what;
    std::function<void(const fs::path& token, const fs::path& dir)> plant;
  } cases[] = {
      {"a link to a good token file",
       [](const fs::path& token, const fs::path& dir) {
         SaveToken(L"behind-a-link", dir / "elsewhere");
         fs::create_symlink(dir / "elsewhere", token);
       }},
      {"a dangling link", [](const fs::path& token,
                             const fs::path& dir) { fs::create_symlink(dir / "nothing", token); }},
      {"a pipe without a writer",
       [](const fs::path& token, const fs::path&) { ASSERT_EQ(mkfifo(token.c_str(), 0600), 0); }},
      {"a link to an endless device",
       [](const fs::path& token, const fs::path&) { fs::create_symlink("/dev/zero", token); }},
      {"a directory", [](const fs::path& token, const fs::path&) { fs::create_directory(token); }},
      {"a file larger than any token",
       [](const fs::path& token, const fs::path&) {
         std::ofstream(token).close();
         fs::resize_file(token, std::uintmax_t{1} << 30);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.plant(file_, dir_);
    EXPECT_EQ(LoadToken(file_), L"");
    fs::remove_all(file_);
  }
}

// A save replaces whatever stands at "token" with a file of its own and never writes through a
// link: the file a link points to keeps its bytes and mode, a dangling link creates nothing.
TEST_F(TokenFile, SaveReplacesALinkInsteadOfFollowingIt) {
  const fs::path victim = dir_ / "victim";
  std::ofstream(victim) << "someone else's file";
  chmod(victim.c_str(), 0644);
  fs::create_symlink(victim, file_);
  SaveToken(L"mine", file_);
  ExpectSavedAsOwnFile(L"mine");
  EXPECT_EQ(kumulo_test::ReadWholeFile(victim), "someone else's file");
  EXPECT_EQ(Mode(victim), 0644u);

  fs::remove(file_);
  fs::create_symlink(dir_ / "planted", file_);
  SaveToken(L"mine-again", file_);
  ExpectSavedAsOwnFile(L"mine-again");
  EXPECT_FALSE(fs::exists(dir_ / "planted"));
}

// A save that cannot replace the file says why, leaves it as it was and leaves no temporary file
// behind.
TEST_F(TokenFile, FailedSaveLeavesNothingBehind) {
  fs::create_directory(file_);
  EXPECT_EQ(SaveToken(L"cannot-land", file_), EISDIR);
  EXPECT_TRUE(fs::is_directory(file_));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

}  // namespace
