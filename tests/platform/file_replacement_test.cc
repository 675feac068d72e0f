/*
 * Writes through FileReplacement and then looks at the disk: content, permissions, file kind and
 * leftover entries. The new text goes to the stream first and reaches the target's name on Commit;
 * an object destroyed without it leaves the old file as it was.
 */
#include "platform/file_replacement.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/temp_tree.h"

namespace {

namespace fs = std::filesystem;

std::string Content(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Follows links and keeps only the permission bits, dropping the file type that st_mode also
// holds.
unsigned Mode(const std::string& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

std::size_t EntryCount(const std::string& dir) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {}));
}

// Sets the process's umask while it lives.
class Umask {
 public:
  explicit Umask(mode_t mask) : saved_(umask(mask)) {}
  ~Umask() { umask(saved_); }

 private:
  mode_t saved_;
};

TEST(FileReplacement, NewContentTakesThePlaceOfTheFileOnlyOnCommit) {
  TempTree tree;
  // Under this mask a new file gets 0666 & ~027 = 0640. The old file's 0604 would shrink to 0600
  // if the mask were applied to it, so the expected modes tell a kept mode from a fresh one.
  Umask mask(027);
  tree.File("kept.txt", "old");
  fs::permissions(tree.DiskPath("kept.txt"), fs::perms(0604));
  tree.File("replaced.txt", "old");
  fs::permissions(tree.DiskPath("replaced.txt"), fs::perms(0604));
  {
    platform::FileReplacement dropped(tree.DiskPath("kept.txt"));
    ASSERT_TRUE(dropped.is_open());
    dropped.stream() << "new";
  }
  EXPECT_EQ(Content(tree.DiskPath("kept.txt")), "old");

  const struct {
    std::string name;
    unsigned mode;
  } cases[] = {{"replaced.txt", 0604}, {"fresh.txt", 0640}};
  for (const auto& c : cases) {
    platform::FileReplacement file(tree.DiskPath(c.name));
    ASSERT_TRUE(file.is_open()) << c.name;
    file.stream() << "new";
    EXPECT_TRUE(file.Commit()) << c.name;
    EXPECT_EQ(Content(tree.DiskPath(c.name)), "new") << c.name;
    EXPECT_EQ(Mode(tree.DiskPath(c.name)), c.mode) << c.name;
  }
  // Three names remain: kept.txt, replaced.txt and fresh.txt.
  EXPECT_EQ(EntryCount(tree.DiskPath()), 3u) << "a temporary file was left behind";
}

TEST(FileReplacement, ALinkIsFollowedAndOtherKindsOfFileAreWrittenDirectly) {
  TempTree tree;
  tree.File("real.txt", "old");
  tree.Link("link.txt", tree.DiskPath("real.txt"));
  {
    platform::FileReplacement file(tree.DiskPath("link.txt"));
    file.stream() << "new";
    EXPECT_TRUE(file.Commit());
  }
  EXPECT_TRUE(fs::is_symlink(tree.DiskPath("link.txt")));
  EXPECT_EQ(Content(tree.DiskPath("real.txt")), "new");

  // A device must be written in place: putting a regular file under its name would destroy it,
  // which the file kind check below would show.
  platform::FileReplacement device("/dev/null");
  ASSERT_TRUE(device.is_open());
  device.stream() << "gone";
  EXPECT_TRUE(device.Commit());
  EXPECT_TRUE(fs::is_character_file("/dev/null"));

  tree.Dir("dir");
  EXPECT_FALSE(platform::FileReplacement(tree.DiskPath("dir")).is_open());
  EXPECT_FALSE(platform::FileReplacement(tree.DiskPath("missing/file.txt")).is_open());
  EXPECT_FALSE(platform::FileReplacement(tree.DiskPath("missing/file.txt")).Commit());
}

}  // namespace
