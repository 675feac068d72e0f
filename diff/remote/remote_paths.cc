#include "diff/remote/remote_paths.h"

#include "diff/remote/vault_store.h"

RemotePaths::RemotePaths() {
  KumuloEncToNameList.insert_or_assign("/", L"\\");
  KumuloNameToEncList.insert_or_assign(L"\\", "/");
}

void RemotePaths::Register(KumuloFileItem& item) {
  // A nameless item would take the display path "\" of the view's root away from it.
  if (item.name.empty()) return;
  // An item whose parent is not known yet is named as if it stood at the top level.
  item.parentpath = SharedText(KumuloEncToNameList.Shared(KumuloFileItem::gouppath(item.path)));
  const std::wstring display = item.namepath();
  RegisterDisplayPath(display, item.path);
  if (IsMountedIn(item.mount_point, kProductFolderMount)) {
    RegisterDisplayPath(L"\\" + KumuloVaultStore + display, item.path);
    item.vagrant = !IsMountedIn(item.mount_point, kVaultStoreMount);
    KumuloVagrantList[item.path] = item;
  }
  KumuloEncToNameList.insert_or_assign(item.path, display);
}

void RemotePaths::RegisterDisplayPath(const std::wstring& display, const std::string& encoded) {
  KumuloNameToEncList.insert_or_assign(display, encoded);
  KumuloNameToEncList.insert_or_assign(display + L'\\', encoded);
}

void RemotePaths::ReserveForItems(std::size_t count) {
  KumuloNameToEncList.reserve(KumuloNameToEncList.size() + 2 * count);
  KumuloEncToNameList.reserve(KumuloEncToNameList.size() + count);
}

std::string RemotePaths::rootparent(std::wstring path) const {
  const std::size_t first = path.find_first_not_of(kDisplaySeparators);
  if (first == std::wstring::npos) return "";
  const std::size_t end = path.find_first_of(kDisplaySeparators, first);
  if (end == std::wstring::npos) return "";
  path.resize(end);
  return KumuloNameToEncList.Get(path);
}

bool RemotePaths::IsVagrant(const std::string& encoded) const {
  const auto found = KumuloVagrantList.find(encoded);
  return found != KumuloVagrantList.end() && found->second.vagrant;
}
