// The two forms of a remote path and the maps between them that the walk of one search fills as it
// lists folders.
//
// The encoded path is the service's own: "/" followed by one identifier per level (UTF-8), which
// the service's operations take. The display path is made of names: "\" + name for a top-level
// item, the parent's display path + "\" + name below it; "\" alone is the root of the Vault Store
// view and a path beginning with "\\" addresses the account's real root (see kumulo_server.h).
// Items are named through their parent's entry in the maps, so a folder is registered before its
// content.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "diff/remote/kumulo_file_item.h"
#include "diff/remote/path_map.h"

// Owned by the walk of one search (KumuloServer); one thread at a time. Lookups never add anything:
// a path that was never registered reads as empty text.
//
// A listing's items are named at once, but its paths enter the maps only when a lookup next
// needs them: the walk of a run mostly ends with its largest listing, whose paths are then never
// looked up. Every lookup gives what it would give had each listing been registered whole when
// it was made.
class RemotePaths {
 public:
  // Registers the root of the Vault Store view, which no listing names: "\" and "/" stand for each
  // other.
  RemotePaths();

  // Names the items of one listing and registers them, folders before what they hold whatever the
  // listing's order (by the number of levels of their encoded paths), each below its parent (its
  // parentpath: the display path registered for the parent's encoded path, or empty at the top
  // level or when the parent is not known). An item registers its display path (with and without
  // a trailing "\") and its encoded path in both maps, and, for a top-level folder mounted in the
  // product folder, also under the Vault Store ("\Kumulo Vault Store\Photos"), with its `vagrant`
  // flag set, in KumuloVagrantList. An item without a name registers nothing. Returns the items,
  // in the listing's order, which the maps keep until they have taken their paths.
  SharedItems Register(std::vector<KumuloFileItem> items);

  // The encoded path registered for a display path; empty when there is none.
  std::string Encoded(const std::wstring& display) {
    RegisterPending();
    return KumuloNameToEncList.Get(display);
  }
  // The display path registered for an encoded path; empty when there is none.
  std::wstring Display(const std::string& encoded) {
    RegisterPending();
    return KumuloEncToNameList.Get(encoded);
  }
  // The encoded path registered for the first component of a display path ("\Photos\2014" looks
  // up "\Photos"); empty when nothing follows the first component.
  std::string rootparent(std::wstring path);
  // Whether the top-level folder at `encoded` is mounted in the product folder outside the Vault
  // Store.
  bool IsVagrant(const std::string& encoded) const;

 private:
  class ListingFolders;

  void Name(KumuloFileItem& item, ListingFolders& folders);
  // Enters the paths of the listings registered since the last lookup into the maps.
  void RegisterPending();
  void RegisterPaths(const KumuloFileItem& item);
  void RegisterDisplayPath(const std::wstring& display, const std::string& encoded);

  PathMap<std::string, std::wstring> KumuloEncToNameList;
  PathMap<std::wstring, std::string> KumuloNameToEncList;
  // Listings whose items are named but whose paths are not in the maps yet, oldest first.
  std::vector<SharedItems> pending_;
  // Top-level folders mounted in the product folder, by encoded path.
  std::unordered_map<std::string, KumuloFileItem> KumuloVagrantList;
};
