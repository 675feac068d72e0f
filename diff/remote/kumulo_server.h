// Lists remote folders for the remote search: one folder by its encoded path, with retries, or
// the items that a display path selects, through the Vault Store view.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "api/client.h"
#include "diff/remote/kumulo_file_item.h"

// The remote search could not be completed: a folder could not be listed, or the base folder does
// not exist. The listing's own failure lines are on standard error already; what() is the
// one-line reason to add there.
class RemoteSearchError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Every listing registers its items' names in the maps of KumuloFileItem, and plain listings of
// a display path are cached in KumuloFileItem::KumuloItemList for the rest of the run. Main thread.
class KumuloServer {
 public:
  // Registers the roots: the encoded path "/" is displayed as "\" and "\" names "/". `aAPI` is
  // signed in, not owned, and outlives the server.
  explicit KumuloServer(KumuloAPI& aAPI);

  // The items of the folder at the encoded path `path`: its children, or with `deep` its whole
  // subtree (one request), in the order of the reply. A listing that fails (no reply, a status
  // worth repeating, a reply cut short or one that is not a listing) is asked for again up to
  // three times, each after "retry..." on standard error and a pause (timings.h). Throws
  // RemoteSearchError ("cannot list remote folder PATH", with the reason when there is one)
  // when the fourth attempt fails too, at once on a final status ("the service answered N"; a
  // 401 only once a profile request found the token rejected) or after the service stayed
  // silent ("the service did not answer"), and when an entry of the reply cannot be read.
  std::vector<KumuloFileItem> DirKumulo(std::string path, bool deep);

  // The items that the display path `target` selects: with a trailing "\" the content of that
  // folder (with `deep` the whole subtree), without one only the item of that name. "\" (or an
  // empty target) is the view's root: the Vault Store's content and the top-level folders mounted
  // in the product folder; other targets not beginning with "\\" lie in the Vault Store; "\\" is
  // the account's real root. Folders mounted in the product folder outside the Vault Store are
  // listed from their real place. The target's ancestors are listed first (plainly, from the
  // cache when they were listed before), so that its name is known. Throws RemoteSearchError
  // when a listing fails, and "remote folder not found: " + target when a folder on the way does
  // not exist; nothing more is asked of the service then.
  std::vector<KumuloFileItem> listKumuloDir(std::wstring target, bool deep);

 private:
  std::vector<KumuloFileItem> ListView(std::wstring target, bool deep);
  std::vector<KumuloFileItem> ListFolderOf(std::wstring& target, bool deep);
  std::vector<KumuloFileItem> ListViewRoot(bool deep);
  std::optional<std::string> FinalFailure(bool& token_checked);
  std::vector<KumuloFileItem> ItemsOf(const std::string& path, json_array& entries);

  KumuloAPI* api;
};
