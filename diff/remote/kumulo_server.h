// The walk of the remote tree for one search: lists folders through the remote store, with
// retries, and selects the items that a display path names through the Vault Store view. It owns
// what the search learns of the tree: the path maps and the listing cache.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "diff/cli/run_context.h"
#include "diff/remote/kumulo_file_item.h"
#include "diff/remote/listing_reply.h"
#include "diff/remote/remote_paths.h"
#include "diff/remote/remote_store.h"

// The remote search could not be completed: a folder could not be listed, or the base folder does
// not exist. The listing's own failure lines are on standard error already; what() is the
// one-line reason to add there.
class RemoteSearchError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One per search; `store` and `run` are not owned and outlive it. The run's main thread uses it.
class KumuloServer {
 public:
  KumuloServer(RemoteStore& store, RunContext& run);

  // The items of the folder at the encoded path `path`: its children, or with `deep` its whole
  // subtree (one request), in the order of the reply, named and registered in the path maps. A
  // listing that fails (no reply, a status worth repeating, a reply cut short or one that is not
  // a listing) is asked for again up to three times, each after "retry..." on standard error and
  // the run's pause. Throws RemoteSearchError ("cannot list remote folder PATH", with the reason
  // when there is one) when the fourth attempt fails too, at once on a final status ("the
  // service answered N"; a 401 only once the store found the token rejected) or after the
  // service stayed silent ("the service did not answer"), and when an entry of the reply cannot
  // be read.
  SharedItems DirKumulo(std::string path, bool deep);

  // The items that the display path `target` selects: with a trailing "\" the content of that
  // folder (with `deep` the whole subtree), without one only the item of that name. "\" (or an
  // empty target) is the view's root: the Vault Store's content and the top-level folders mounted
  // in the product folder; other targets not beginning with "\\" lie in the Vault Store; "\\" is
  // the account's real root. Folders mounted in the product folder outside the Vault Store are
  // listed from their real place. The target's ancestors are listed first (plainly, from the
  // cache when this walk listed them before), so that its name is known. Throws
  // RemoteSearchError when a listing fails, and "remote folder not found: " + target when a
  // folder on the way does not exist; nothing more is asked of the service then. The listing
  // cache and the caller share each listing.
  SharedItems listKumuloDir(std::wstring target, bool deep);

 private:
  SharedItems ListView(std::wstring target, bool deep);
  SharedItems ListFolderOf(std::wstring& target, bool deep);
  SharedItems ListViewRoot(bool deep);
  std::optional<std::string> FinalFailure(const RemoteStore::Listing& listing, bool& token_checked);
  ListingReply Read(const std::string& path, std::vector<char> body);
  SharedItems CachedListing(const std::wstring& target, bool deep);
  void FileUncached();
  std::string FolderName(const std::string& encoded);
  std::string CannotList(const std::string& encoded, const std::string& reason);

  RemoteStore& store_;
  RunContext& run_;
  RemotePaths paths_;
  // The listing cache: encoded folder path to the items of its plain listing.
  std::unordered_map<std::string, SharedItems> KumuloItemList;
  // The plain listing that the last call handed out, by its target, filed in the cache when the
  // cache is next consulted: finding its encoded path would make the path maps take every path
  // of that listing, which the run mostly never asks for again.
  std::optional<std::pair<std::wstring, SharedItems>> uncached_;
};
