/*
 * Checks the two-way lookup between encoded paths, such as /x1/y2, and the names a user sees, such
 * as \docs\a.txt. Registering a listing names each item through the item known under its parent's
 * encoded path, so what was registered earlier decides the names that come later. The tests build
 * entries from JSON, register them, and read both directions back, including the form with a
 * trailing separator, the Vault Store aliases and the encoded path of a first component.
 */
#include "diff/remote/remote_paths.h"

#include <gtest/gtest.h>

#include "tests/diff/remote/remote_maps.h"

namespace {

using Item = KumuloFileItem;

// An item of the entry `json`, registered in `paths` as the walk registers a listing of it alone.
Item Registered(RemotePaths& paths, const std::string& json) {
  // Register takes a whole listing and returns it shared; the one item is copied out, so it stays
  // valid after that listing is gone.
  return paths.Register({ItemFromJson(json)})->front();
}

TEST(RemotePaths, TheRootsStandForEachOther) {
  RemotePaths paths;
  EXPECT_EQ(paths.Encoded(L"\\"), "/");
  EXPECT_EQ(paths.Display("/"), L"\\");
}

TEST(RemotePaths, ItemsAreNamedThroughTheirParentAndRegisterBothForms) {
  RemotePaths paths;
  const Item docs = Registered(paths, R"({"name": "docs", "path": "/x1"})");
  // The parent's encoded path is the item's own without its last part: /x1/y2 leads to /x1, which
  // is known as \docs, and so the child becomes \docs\a.txt.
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

// Within one listing, an item is named through the item of its parent's encoded path registered
// last before it, whatever the reply's order and whatever that item is; lookups then give what
// registering the items one by one gives.
TEST(RemotePaths, AListingNamesItsItemsThroughItsOwnEntriesInTheOrderOfRegistration) {
  RemotePaths paths;
  Registered(paths, R"({"name": "old", "path": "/x1"})");
  const SharedItems listing =
      paths.Register({ItemFromJson(R"({"name": "a.txt", "path": "/x1/y2"})"),
                      ItemFromJson(R"({"name": "docs", "path": "/x1"})"),
                      ItemFromJson(R"({"name": "d2", "path": "/x1", "id": "f"})"),
                      ItemFromJson(R"({"name": "b", "path": "/x1/y2/z3"})")});
  // Three items have claimed /x1 by now: old, docs and d2. The last one names the child, although
  // a.txt stands first in the reply.
  EXPECT_EQ((*listing)[0].namepath(), L"\\d2\\a.txt");
  EXPECT_EQ((*listing)[3].namepath(), L"\\d2\\a.txt\\b");
  EXPECT_EQ(paths.Display("/x1"), L"\\d2");
  // Display gives only the latest name of /x1, but the names it had before still lead to it.
  EXPECT_EQ(paths.Encoded(L"\\docs\\"), "/x1");
  EXPECT_EQ(paths.Encoded(L"\\old"), "/x1");
  EXPECT_EQ(paths.Encoded(L"\\d2\\a.txt\\b"), "/x1/y2/z3");
  // A later listing is named through the earlier ones.
  EXPECT_EQ(Registered(paths, R"({"name": "c", "path": "/x1/y2/z3/w4"})").namepath(),
            L"\\d2\\a.txt\\b\\c");
}

TEST(RemotePaths, AChildRegisteredBeforeItsParentIsNamedAtTheTop) {
  RemotePaths paths;
  // Nothing is known under /x1 yet, so the parent's name reads empty and only the item's own name
  // is left.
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
  // Each row gives a mount point, whether the item is also found under \Kumulo Vault Store\, and
  // whether it counts as vagrant. A mount inside the Vault Store gets the alias and is not
  // vagrant; one elsewhere in the product folder gets both. Kumulo2 merely begins with the same
  // letters and gets neither.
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
    // The alias is made from the item's name and not from its mount point: the row mounted at
    // .../Shared is found as Photos too.
    EXPECT_EQ(paths.Encoded(L"\\Kumulo Vault Store\\Photos"), c.listed ? "/p1" : "");
    EXPECT_EQ(paths.Encoded(L"\\Kumulo Vault Store\\Photos\\"), c.listed ? "/p1" : "");
  }
}

TEST(RemotePaths, RootParentIsTheEncodedPathOfTheFirstComponent) {
  RemotePaths paths;
  Registered(paths, R"({"name": "Photos", "path": "/p1"})");
  // A result needs a leading separator, a second one after the first component, and a registered
  // component. \Photos\2014\x gives the path of \Photos, while \Photos alone has no second
  // separator and gives nothing.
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
  // The form with the trailing separator must be overwritten together with the plain one, or the
  // two would lead to different folders.
  EXPECT_EQ(paths.Encoded(L"\\docs\\"), "/x9");
}

}  // namespace
