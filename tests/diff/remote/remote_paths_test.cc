#include "diff/remote/remote_paths.h"

#include <gtest/gtest.h>

#include "tests/diff/remote/remote_maps.h"

namespace {

using Item = KumuloFileItem;

// An item of the entry `json`, registered in `paths` as the walk registers it.
Item Registered(RemotePaths& paths, const std::string& json) {
  Item item = ItemFromJson(json);
  paths.Register(item);
  return item;
}

TEST(RemotePaths, TheRootsStandForEachOther) {
  const RemotePaths paths;
  EXPECT_EQ(paths.Encoded(L"\\"), "/");
  EXPECT_EQ(paths.Display("/"), L"\\");
}

TEST(RemotePaths, ItemsAreNamedThroughTheirParentAndRegisterBothForms) {
  RemotePaths paths;
  const Item docs = Registered(paths, R"({"name": "docs", "path": "/x1"})");
  const Item child = Registered(paths, R"({"name": "a.txt", "path": "/x1/y2", "id": "i"})");
  EXPECT_EQ(docs.parentpath, L"");
  EXPECT_EQ(docs.namepath(), L"\\docs");
  EXPECT_EQ(child.parentpath, L"\\docs");
  EXPECT_EQ(child.namepath(), L"\\docs\\a.txt");
  EXPECT_EQ(paths.Encoded(L"\\docs"), "/x1");
  EXPECT_EQ(paths.Encoded(L"\\docs\\"), "/x1");
  EXPECT_EQ(paths.Encoded(L"\\docs\\a.txt"), "/x1/y2");
  EXPECT_EQ(paths.Display("/x1"), L"\\docs");
  EXPECT_EQ(paths.Display("/x1/y2"), L"\\docs\\a.txt");
  EXPECT_FALSE(paths.IsVagrant("/x1"));
}

TEST(RemotePaths, AChildRegisteredBeforeItsParentIsNamedAtTheTop) {
  RemotePaths paths;
  const Item child = Registered(paths, R"({"name": "a.txt", "path": "/x1/y2"})");
  EXPECT_EQ(child.namepath(), L"\\a.txt");
  EXPECT_EQ(paths.Encoded(L"\\a.txt"), "/x1/y2");
}

TEST(RemotePaths, ANamelessItemRegistersNothingAndAnUnknownPathReadsEmpty) {
  RemotePaths paths;
  const Item item = Registered(paths, R"({"path": "/x1"})");
  EXPECT_EQ(item.namepath(), L"");
  EXPECT_EQ(paths.Encoded(L"\\"), "/");
  EXPECT_EQ(paths.Display("/x1"), L"");
  EXPECT_EQ(paths.Encoded(L"\\nowhere\\"), "");
}

TEST(RemotePaths, OnlyFoldersMountedInTheProductFolderGetVaultStoreAliases) {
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
    SCOPED_TRACE(c.mount_point);
    RemotePaths paths;
    const Item item = Registered(paths, std::string(R"({"name": "Photos", "path": "/p1", )") +
                                            R"("mount_point": ")" + c.mount_point + "\"}");
    EXPECT_EQ(item.vagrant, c.vagrant);
    EXPECT_EQ(paths.IsVagrant("/p1"), c.vagrant);
    EXPECT_EQ(paths.Encoded(L"\\Kumulo Vault Store\\Photos"), c.listed ? "/p1" : "");
    EXPECT_EQ(paths.Encoded(L"\\Kumulo Vault Store\\Photos\\"), c.listed ? "/p1" : "");
  }
}

TEST(RemotePaths, RootParentIsTheEncodedPathOfTheFirstComponent) {
  RemotePaths paths;
  Registered(paths, R"({"name": "Photos", "path": "/p1"})");
  const std::pair<std::wstring, std::string> cases[] = {{L"\\Photos\\2014\\x", "/p1"},
                                                        {L"\\Photos\\", "/p1"},
                                                        {L"\\Photos", ""},
                                                        {L"Photos", ""},
                                                        {L"\\Other\\x", ""},
                                                        {L"\\", ""},
                                                        {L"", ""}};
  for (const auto& [path, root] : cases) {
    EXPECT_EQ(paths.rootparent(path), root) << WideChartoUTF8(path);
  }
}

TEST(RemotePaths, ARegistrationAgainOverwritesWithFreshValues) {
  RemotePaths paths;
  Registered(paths, R"({"name": "docs", "path": "/x1"})");
  Registered(paths, R"({"name": "docs", "path": "/x9"})");
  EXPECT_EQ(paths.Encoded(L"\\docs\\"), "/x9");
}

}  // namespace
