// One remote file or folder, as an entry of a folder listing states it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "api/client.h"
#include "diff/remote/listing_entry.h"
#include "diff/remote/shared_text.h"
#include "platform/filetime.h"

// "\" and "/" both separate the parts of a display path.
inline constexpr wchar_t kDisplaySeparators[] = L"\\/";

// Where an item is mounted, as far as the Vault Store view cares: the service's mount point
// ("mount_point") lies outside the product folder (or there is none, as for most items), in the
// product folder outside the Vault Store, or in the Vault Store.
enum class MountPlace : unsigned char { outside, product_folder, vault_store };

// A plain value. Its display path (namepath) is known once the walk has named it below its parent
// (RemotePaths::Register sets parentpath).
class KumuloFileItem {
 public:
  KumuloFileItem() = default;
  // Reads one listing entry ("name", "path", "id", "mount_point", "size", "mtime", "ctime",
  // "birth_time"; a missing or mistyped member reads as empty text or 0, a time as 1970, a mount
  // point as none). A lone surrogate in the name becomes a value beyond Unicode (0x110000 + its
  // distance from U+D800), so that it never stands for a byte of a local name. Never fails.
  explicit KumuloFileItem(const ListingEntry& entry);

  // The display path: parentpath + "\" + name; empty when the name is.
  std::wstring namepath() const;
  // The same into `path`, whose room is used again: a walk over a large listing makes one path
  // after the other.
  void namepath(std::wstring& path) const;

  // Parent of an encoded path: the text before the last "/"; empty for "/x" and "/", the whole
  // path when it holds no "/". A view of `path`.
  static std::string_view gouppath(std::string_view path);
  // Parent of a display path ("\" and "/" both separate), ending with a separator: "\a\b" and
  // "\a\b\" give "\a\", "\a" gives "\", "\\a" gives "\\", "\" and "abc" give "".
  static std::wstring gouppath(std::wstring path);

  std::wstring name;
  std::string path;  // encoded path
  std::string id;    // file identifier for downloads; empty marks a folder
  std::int64_t size = 0;
  FILETIME mtime = 0;  // UTC
  FILETIME ctime = 0;
  FILETIME btime = 0;
  SharedText parentpath;  // display path of the containing folder, shared with its other items;
                          // empty at the top level
  MountPlace mount = MountPlace::outside;  // where the service says the item is mounted
  bool vagrant = false;  // mounted in the product folder but outside the Vault Store
};

// The items of a listing as the walk hands them out: made once, then shared and never changed, so
// that a large listing is never held twice.
using SharedItems = std::shared_ptr<const std::vector<KumuloFileItem>>;
