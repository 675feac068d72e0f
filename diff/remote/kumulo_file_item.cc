#include "diff/remote/kumulo_file_item.h"

#include <cstring>

#include "diff/remote/vault_store.h"

namespace {

FILETIME TimeMember(const ListingEntry& entry, EntryMember member) {
  return platform::FileTimeFromUnixMilliseconds(entry.Number(member));
}

// A name may hold lone surrogates written as \u escapes. Local names use U+DC80..U+DCFF for their
// bytes that are not UTF-8, so a remote "caf\udce9" would pair with a local "caf" + byte E9:
// moved beyond the last code point, a remote surrogate matches no local name and stays apart
// from every other one. Both still print as U+FFFD.
std::wstring RemoteName(std::wstring name) {
  constexpr wchar_t kFirst = 0xD800, kLast = 0xDFFF, kBeyondUnicode = 0x110000;
  for (wchar_t& c : name) {
    if (c >= kFirst && c <= kLast) c = static_cast<wchar_t>(c - kFirst + kBeyondUnicode);
  }
  return name;
}

MountPlace MountPlaceOf(const std::string& mount_point) {
  if (IsMountedIn(mount_point, kVaultStoreMount)) return MountPlace::vault_store;
  if (IsMountedIn(mount_point, kProductFolderMount)) return MountPlace::product_folder;
  return MountPlace::outside;
}

}  // namespace

KumuloFileItem::KumuloFileItem(const ListingEntry& entry)
    : name(RemoteName(entry.Text(EntryMember::name))),
      path(entry.Utf8(EntryMember::path)),
      id(entry.Utf8(EntryMember::id)),
      size(entry.Integer(EntryMember::size)),
      mtime(TimeMember(entry, EntryMember::mtime)),
      ctime(TimeMember(entry, EntryMember::ctime)),
      btime(TimeMember(entry, EntryMember::birth_time)),
      mount(MountPlaceOf(entry.Utf8(EntryMember::mount_point))) {}

std::wstring KumuloFileItem::namepath() const {
  std::wstring path;
  namepath(path);
  return path;
}

void KumuloFileItem::namepath(std::wstring& path) const {
  path.clear();
  if (name.empty()) return;
  const std::wstring& parent = parentpath;
  path.reserve(parent.size() + 1 + name.size());
  path += parent;
  path += L'\\';
  path += name;
}

std::string_view KumuloFileItem::gouppath(std::string_view path) {
  // memrchr searches from the end in wide steps, where rfind steps a byte at a time: every item of
  // a listing goes up to its parent.
  if (path.empty()) return path;
  const auto* last = static_cast<const char*>(memrchr(path.data(), '/', path.size()));
  if (last == nullptr) return path;
  const auto at = static_cast<std::size_t>(last - path.data());
  if (at <= 1) return {};
  return path.substr(0, at);
}

std::wstring KumuloFileItem::gouppath(std::wstring path) {
  std::size_t last = path.find_last_of(kDisplaySeparators);
  // A trailing separator belongs to the folder's own name.
  if (last != std::wstring::npos && last + 1 == path.size()) {
    last = last == 0 ? std::wstring::npos : path.find_last_of(kDisplaySeparators, last - 1);
  }
  if (last == std::wstring::npos) return L"";
  if (last == 0) return L"\\";
  if (last == 1) return L"\\\\";
  path.resize(last + 1);
  return path;
}
