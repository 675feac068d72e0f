/*
 * Checks, on plain strings and without an account, which paths and mount points belong to the
 * Vault Store or the product folder, and how a Vault Store path is shortened for display.
 */
#include "diff/remote/vault_store.h"

#include <gtest/gtest.h>

#include "api/client.h"

namespace {

TEST(VaultStore, PathsInTheVaultStoreAndTheirViewForm) {
  // The prefix counts only at the start and only as a whole component, so Storeroom does not
  // match. The view form drops it when a separator follows; the bare folder keeps its name, as
  // nothing would be left.
  const struct {
    std::wstring path;
    bool vault_store;
    std::wstring view;
  } cases[] = {
      {L"\\Kumulo Vault Store", true, L"\\Kumulo Vault Store"},
      {L"\\Kumulo Vault Store\\", true, L"\\"},
      {L"\\Kumulo Vault Store\\docs\\a", true, L"\\docs\\a"},
      {L"\\Kumulo Vault Store/docs", true, L"/docs"},
      {L"\\Kumulo Vault Storeroom\\a", false, L"\\Kumulo Vault Storeroom\\a"},
      {L"\\docs\\Kumulo Vault Store\\a", false, L"\\docs\\Kumulo Vault Store\\a"},
      {L"Kumulo Vault Store\\a", false, L"Kumulo Vault Store\\a"},
      {L"\\", false, L"\\"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsVaultStorePath(c.path), c.vault_store) << WideChartoUTF8(c.path);
    EXPECT_EQ(ViewPath(c.path), c.view) << WideChartoUTF8(c.path);
  }
}

TEST(VaultStore, MountPointsInsideAFolder) {
  // A folder counts as inside itself.
  EXPECT_TRUE(IsMountedIn("%%%HOME%%%/Kumulo", kProductFolderMount));
  EXPECT_TRUE(IsMountedIn("%%%HOME%%%/Kumulo/Photos", kProductFolderMount));
  EXPECT_FALSE(IsMountedIn("%%%HOME%%%/KumuloBackup", kProductFolderMount));
  EXPECT_FALSE(IsMountedIn("", kProductFolderMount));
  EXPECT_TRUE(IsMountedIn("%%%HOME%%%/Kumulo/Kumulo Vault Store/x", kVaultStoreMount));
  EXPECT_FALSE(IsMountedIn("%%%HOME%%%/Kumulo/Photos", kVaultStoreMount));
}

}  // namespace
