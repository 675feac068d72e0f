#include "diff/remote/kumulo_file_item.h"

#include <gtest/gtest.h>

#include "tests/diff/remote/remote_maps.h"

namespace {

using Item = KumuloFileItem;

class KumuloFileItemTest : public testing::Test {
 protected:
  void SetUp() override { ClearRemoteMaps(); }
  void TearDown() override { ClearRemoteMaps(); }
};

TEST_F(KumuloFileItemTest, ReadsEveryMemberOfTheEntry) {
  const Item item = ItemFromJson(
      R"({"name": "a\u00e9\ud83d\ude00.txt", "path": "/x1/y2", "id": "eDE=", "size": 1024,)"
      R"( "mtime": 1389744000000, "ctime": 1389744000001.5, "birth_time": 0.00005})");
  EXPECT_EQ(item.name, L"a\u00e9\U0001F600.txt");
  EXPECT_EQ(item.path, "/x1/y2");
  EXPECT_EQ(item.id, "eDE=");
  EXPECT_EQ(item.mount_point, "");
  EXPECT_EQ(item.size, 1024);
  EXPECT_EQ(item.mtime, 130342176000000000u);  // 2014-01-15 00:00 UTC
  EXPECT_EQ(item.ctime, 130342176000015000u);
  EXPECT_EQ(item.btime, platform::kUnixEpoch);  // 0.5 ticks truncate to none
  EXPECT_FALSE(item.vagrant);
  EXPECT_EQ(item.hashtext + item.listname + item.detail, L"");
}

TEST_F(KumuloFileItemTest, MissingOrMistypedMembersReadAsEmptyZeroAnd1970) {
  const Item item = ItemFromJson(R"({"name": "n", "path": 5, "size": "12", "mtime": "x"})");
  EXPECT_EQ(item.path, "");
  EXPECT_EQ(item.id, "");
  EXPECT_EQ(item.size, 0);
  EXPECT_EQ(item.mtime, platform::kUnixEpoch);
  EXPECT_EQ(item.ctime, platform::kUnixEpoch);
}

TEST_F(KumuloFileItemTest, ItemsNameThemselvesThroughTheirParentAndRegisterBothForms) {
  const Item docs = ItemFromJson(R"({"name": "docs", "path": "/x1"})");
  const Item child = ItemFromJson(R"({"name": "a.txt", "path": "/x1/y2", "id": "i"})");
  EXPECT_EQ(docs.parentpath, L"");
  EXPECT_EQ(docs.namepath(), L"\\docs");
  EXPECT_EQ(child.parentpath, L"\\docs");
  EXPECT_EQ(child.namepath(), L"\\docs\\a.txt");
  EXPECT_EQ(Item::KumuloNameToEncList[L"\\docs"], "/x1");
  EXPECT_EQ(Item::KumuloNameToEncList[L"\\docs\\"], "/x1");
  EXPECT_EQ(Item::KumuloNameToEncList[L"\\docs\\a.txt"], "/x1/y2");
  EXPECT_EQ(Item::KumuloEncToNameList["/x1"], L"\\docs");
  EXPECT_EQ(Item::KumuloEncToNameList["/x1/y2"], L"\\docs\\a.txt");
  EXPECT_TRUE(Item::KumuloVagrantList.empty());
}

TEST_F(KumuloFileItemTest, AChildBuiltBeforeItsParentIsNamedAtTheTop) {
  const Item child = ItemFromJson(R"({"name": "a.txt", "path": "/x1/y2"})");
  EXPECT_EQ(child.namepath(), L"\\a.txt");
  EXPECT_EQ(Item::KumuloNameToEncList[L"\\a.txt"], "/x1/y2");
}

TEST_F(KumuloFileItemTest, ANamelessEntryRegistersNothing) {
  Item::KumuloNameToEncList.insert_or_assign(L"\\", "/");
  const Item item = ItemFromJson(R"({"path": "/x1"})");
  EXPECT_EQ(item.namepath(), L"");
  EXPECT_EQ(Item::KumuloNameToEncList.size(), 1u);
  EXPECT_EQ(Item::KumuloNameToEncList[L"\\"], "/");
  EXPECT_TRUE(Item::KumuloEncToNameList.empty());
}

TEST_F(KumuloFileItemTest, OnlyFoldersMountedInTheProductFolderGetVaultStoreAliases) {
  const struct {
    const char* mount_point;
    bool listed;
    bool vagrant;
  } cases[] = {
      {"%%%HOME%%%/Kumulo/Kumulo Vault Store", true, false},
      {"%%%HOME%%%/Kumulo/Kumulo Vault Store/Shared", true, false},
      {"%%%HOME%%%/Kumulo/Photos", true, true},
      {"%%%HOME%%%/Kumulo", true, true},
      {"%%%HOME%%%/Kumulo2/Photos", false, false},
      {"/mnt/elsewhere", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    ClearRemoteMaps();
    const Item item =
        ItemFromJson(std::string(R"({"name": "Photos", "path": "/p1", "mount_point": ")") +
                     c.mount_point + "\"}");
    SCOPED_TRACE(c.mount_point);
    EXPECT_EQ(item.vagrant, c.vagrant);
    EXPECT_EQ(Item::KumuloVagrantList.count("/p1"), c.listed ? 1u : 0u);
    if (c.listed) {
      EXPECT_EQ(Item::KumuloVagrantList["/p1"].vagrant, c.vagrant);
    }
    EXPECT_EQ(Item::KumuloNameToEncList.count(L"\\Kumulo Vault Store\\Photos"), c.listed ? 1u : 0u);
    EXPECT_EQ(Item::KumuloNameToEncList.count(L"\\Kumulo Vault Store\\Photos\\"),
              c.listed ? 1u : 0u);
  }
}

TEST_F(KumuloFileItemTest, GoingUpAnEncodedPath) {
  const std::pair<std::string, std::string> cases[] = {
      {"/a1/b2/c3", "/a1/b2"}, {"/a1", ""}, {"/", ""}, {"abc", "abc"}, {"", ""}};
  for (const auto& [path, parent] : cases) EXPECT_EQ(Item::gouppath(path), parent) << path;
}

TEST_F(KumuloFileItemTest, GoingUpADisplayPath) {
  const std::pair<std::wstring, std::wstring> cases[] = {
      {L"\\a\\b", L"\\a\\"}, {L"\\a\\b\\", L"\\a\\"}, {L"\\a", L"\\"},  {L"\\a\\", L"\\"},
      {L"\\\\a", L"\\\\"},   {L"\\\\a\\", L"\\\\"},   {L"\\", L""},     {L"abc", L""},
      {L"/a/b", L"/a/"},     {L"\\a/b/", L"\\a/"},    {L"\\\\", L"\\"}, {L"", L""}};
  for (const auto& [path, parent] : cases) {
    EXPECT_EQ(Item::gouppath(path), parent) << WideChartoUTF8(path);
  }
}

TEST_F(KumuloFileItemTest, RootParentIsTheEncodedPathOfTheFirstComponent) {
  ItemFromJson(R"({"name": "Photos", "path": "/p1"})");
  const std::pair<std::wstring, std::string> cases[] = {{L"\\Photos\\2014\\x", "/p1"},
                                                        {L"\\Photos\\", "/p1"},
                                                        {L"\\Photos", ""},
                                                        {L"Photos", ""},
                                                        {L"\\Other\\x", ""},
                                                        {L"\\", ""},
                                                        {L"", ""}};
  for (const auto& [path, root] : cases) {
    EXPECT_EQ(Item::rootparent(path), root) << WideChartoUTF8(path);
  }
}

TEST_F(KumuloFileItemTest, LookingUpAnUnknownDisplayPathLeavesAnEmptyEntry) {
  EXPECT_EQ(Item::KumuloNameToEncList[L"\\nowhere\\"], "");
  EXPECT_EQ(Item::KumuloNameToEncList.count(L"\\nowhere\\"), 1u);
}

TEST_F(KumuloFileItemTest, AListingAgainOverwritesWithFreshValues) {
  ItemFromJson(R"({"name": "docs", "path": "/x1"})");
  ItemFromJson(R"({"name": "docs", "path": "/x9"})");
  EXPECT_EQ(Item::KumuloNameToEncList[L"\\docs\\"], "/x9");
}

}  // namespace
