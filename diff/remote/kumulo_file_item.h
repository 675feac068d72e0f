// One remote file or folder, built from an entry of a folder listing, and the process-wide maps
// between the two forms of a remote path that building items fills.
//
// The encoded path is the service's own: "/" followed by one identifier per level (UTF-8), which
// the service's operations take. The display path is made of names: "\" + name for a top-level
// item, the parent's display path + "\" + name below it; "\" alone is the root of the Vault Store
// view and a path beginning with "\\" addresses the account's real root (see kumulo_server.h).
// Items name themselves through their parent's entry in the maps, so a folder must be built
// before its content.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "api/client.h"
#include "diff/remote/path_map.h"
#include "diff/remote/shared_text.h"
#include "platform/filetime.h"

// A value type. The maps are used by the main thread only and are not locked; they only grow.
class KumuloFileItem {
 public:
  KumuloFileItem() = default;
  // Reads one listing entry ("name", "path", "id", "mount_point", "size", "mtime", "ctime",
  // "birth_time"; a missing or mistyped member reads as empty text or 0, a time as 1970) and
  // registers the item: its display path (with and without a trailing "\") and its encoded path
  // in both maps, and, for a top-level folder mounted in the product folder, also under the Vault
  // Store ("\Kumulo Vault Store\Photos") and in KumuloVagrantList. An entry without a name
  // registers nothing. A lone surrogate in the name becomes a value beyond Unicode (0x110000 +
  // its distance from U+D800), so that it never stands for a byte of a local name. Never fails.
  explicit KumuloFileItem(const json_object& entry);

  // The display path: parentpath + "\" + name; empty when the name is.
  std::wstring namepath() const;

  // Parent of an encoded path: the text before the last "/"; empty for "/x" and "/", the whole
  // path when it holds no "/".
  static std::string gouppath(std::string path);
  // Parent of a display path ("\" and "/" both separate), ending with a separator: "\a\b" and
  // "\a\b\" give "\a\", "\a" gives "\", "\\a" gives "\\", "\" and "abc" give "".
  static std::wstring gouppath(std::wstring path);
  // The encoded path registered for the first component of a display path ("\Photos\2014" looks
  // up "\Photos"); empty when nothing follows the first component.
  static std::string rootparent(std::wstring path);

  // Registers the root of the Vault Store view, which no listing names: "\" and "/" stand for each
  // other.
  static void RegisterRoot();

  // Makes room in the maps for `count` more items, so that a large listing does not make them
  // grow step by step.
  static void ReserveForItems(std::size_t count);

  // The maps live until the process ends. Lookups by subscript: a key that is missing is added
  // with an empty value, and reads as empty.
  static PathMap<std::string, std::wstring>& KumuloEncToNameList;
  static PathMap<std::wstring, std::string>& KumuloNameToEncList;
  // The listing cache: encoded folder path to the items of its plain listing (kumulo_server.h).
  static std::unordered_map<std::string, std::vector<KumuloFileItem>>& KumuloItemList;
  // Top-level folders mounted in the product folder, by encoded path.
  static std::unordered_map<std::string, KumuloFileItem>& KumuloVagrantList;

  std::wstring name;
  std::string path;         // encoded path
  std::string id;           // file identifier for downloads; empty marks a folder
  std::string mount_point;  // where the service says the item is mounted; usually empty
  std::int64_t size = 0;
  FILETIME mtime = 0;  // UTC
  FILETIME ctime = 0;
  FILETIME btime = 0;
  SharedText parentpath;  // display path of the containing folder, shared with its other items;
                          // empty at the top level
  bool vagrant = false;   // mounted in the product folder but outside the Vault Store
  std::wstring hashtext;  // digest lines, once hashed
  std::wstring listname;  // the name it is listed and paired under, set by the search
  std::wstring detail;    // verbose size and time lines, set by the search

 private:
  void Register();
  void RegisterDisplayPath(const std::wstring& display) const;
};
