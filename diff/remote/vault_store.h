// The Vault Store view of the remote tree: its names and the tests on display paths that it needs.
//
// Remote targets are normally given relative to the top-level folder "Kumulo Vault Store", whose
// view also shows the top-level folders mounted in the product folder of the user's home. The
// service states where a top-level folder is mounted as a path that may begin with the
// placeholder "%%%HOME%%%" for the user's home folder.
#pragma once

#include <string>
#include <string_view>

// "Kumulo Vault Store": the display name of the top-level folder whose content is the view's root.
extern const std::wstring KumuloVaultStore;

// Mount points of the product folder in the user's home, and of the Vault Store inside it.
inline constexpr std::string_view kProductFolderMount = "%%%HOME%%%/Kumulo";
inline constexpr std::string_view kVaultStoreMount = "%%%HOME%%%/Kumulo/Kumulo Vault Store";

// Whether the mount point is `folder` itself or lies inside it ("%%%HOME%%%/Kumulo/Photos" is in
// the product folder, "%%%HOME%%%/Kumulo2" is not).
bool IsMountedIn(std::string_view mount_point, std::string_view folder);

// Whether the display path names the Vault Store folder or something in it: after its first
// character comes the Vault Store's name, followed by a separator ("\" or "/") or by nothing. A
// folder whose name only begins with that name ("\Kumulo Vault Storeroom") is not in it.
bool IsVaultStorePath(std::wstring_view path);

// Whether the display path lies inside the Vault Store: the name is followed by a separator.
bool IsBelowVaultStore(std::wstring_view path);

// The path as the view shows it: the Vault Store's part taken off the front of a path below the
// Vault Store ("\Kumulo Vault Store\docs\a" gives "\docs\a"); any other path unchanged.
std::wstring ViewPath(std::wstring path);
// The same as a view of `path`'s own characters, for a walk that shows every item of a listing.
std::wstring_view InView(std::wstring_view path);
