/*
 * Recognises display paths in the Vault Store by the name after their first character, and strips
 * that prefix for display.
 */
#include "diff/remote/vault_store.h"

const std::wstring KumuloVaultStore = L"Kumulo Vault Store";

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool NameFollowsFirstCharacter(std::wstring_view path) {
  // The size is tested first because compare throws when its start lies past the end, as in an
  // empty path.
  return path.size() > KumuloVaultStore.size() &&
         path.compare(1, KumuloVaultStore.size(), KumuloVaultStore) == 0;
}

}  // namespace

bool IsMountedIn(std::string_view mount_point, std::string_view folder) {
  return mount_point.starts_with(folder) &&
         (mount_point.size() == folder.size() || mount_point[folder.size()] == '/');
}

bool IsVaultStorePath(std::wstring_view path) {
  return NameFollowsFirstCharacter(path) && (path.size() == KumuloVaultStore.size() + 1 ||
                                             IsSeparator(path[KumuloVaultStore.size() + 1]));
}

bool IsBelowVaultStore(std::wstring_view path) {
  return IsVaultStorePath(path) && path.size() > KumuloVaultStore.size() + 1;
}

std::wstring ViewPath(std::wstring path) {
  // Erases 19 characters, the first one and the 18 of the name, so the separator stays and
  // "\Kumulo Vault Store\" becomes "\".
  if (IsBelowVaultStore(path)) path.erase(0, KumuloVaultStore.size() + 1);
  return path;
}

std::wstring_view InView(std::wstring_view path) {
  if (IsBelowVaultStore(path)) path.remove_prefix(KumuloVaultStore.size() + 1);
  return path;
}
