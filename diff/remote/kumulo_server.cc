#include "diff/remote/kumulo_server.h"

#include "diff/remote/listing_reply.h"
#include "diff/remote/vault_store.h"
#include "diff/select/target.h"
#include "platform/tick.h"

namespace {

// How many times a failed listing is asked for again.
constexpr int kListingRetries = 3;

// A folder on the way to the target has no registered name: it does not exist.
struct FolderNotFound {};

using Items = std::vector<KumuloFileItem>;
using Outcome = RemoteStore::Listing::Outcome;

// The parts one after the other; a single part as it is.
SharedItems Joined(const std::vector<SharedItems>& parts) {
  if (parts.size() == 1) return parts.front();
  Items joined;
  for (const SharedItems& part : parts) joined.insert(joined.end(), part->begin(), part->end());
  return std::make_shared<const Items>(std::move(joined));
}

// The items whose display path `target` selects; the listing itself when it selects them all.
// Below the view's root both sides are compared as the view shows them, without the Vault
// Store's part.
SharedItems KeepSelected(SharedItems listing, const std::wstring& target, bool top) {
  const bool in_view = !top && target != L"\\" + KumuloVaultStore;
  const TargetMatcher matcher(in_view ? ViewPath(target) : target, false);
  std::optional<Items> kept;  // made at the first item left out
  std::wstring display;       // each item's display path in turn, in one text
  for (std::size_t i = 0; i < listing->size(); ++i) {
    const KumuloFileItem& item = (*listing)[i];
    item.namepath(display);
    const bool selected = matcher.Matches(in_view ? InView(display) : display);
    if (!selected && !kept) {
      kept.emplace(listing->begin(), listing->begin() + static_cast<std::ptrdiff_t>(i));
    } else if (selected && kept) {
      kept->push_back(item);
    }
  }
  return kept ? std::make_shared<const Items>(std::move(*kept)) : listing;
}

}  // namespace

KumuloServer::KumuloServer(RemoteStore& store, RunContext& run) : store_(store), run_(run) {}

SharedItems KumuloServer::DirKumulo(std::string path, bool deep) {
  // What this run wrote so far goes out before the wait, and before the listing's own lines.
  run_.console.FlushErr();
  bool token_checked = false;
  for (int retry = 0;; ++retry) {
    RemoteStore::Listing listing = store_.List(path, deep);
    std::string reason;
    if (listing.outcome == Outcome::replied) {
      ListingReply reply = Read(path, std::move(listing.body));
      if (reply.kind == ListingReply::Kind::listing) return std::move(reply.items);
      // A reply cut short is asked for again as a failed request is, with no reason of its own.
      if (reply.kind == ListingReply::Kind::not_a_listing) reason = "the reply is not a listing";
    } else if (const std::optional<std::string> final = FinalFailure(listing, token_checked)) {
      throw RemoteSearchError(CannotList(path, *final));
    }
    if (retry == kListingRetries) throw RemoteSearchError(CannotList(path, reason));
    run_.console.WriteErr("retry...\n");
    run_.console.FlushErr();
    platform::Sleep(run_.settings.listing_retry_pause);
  }
}

// A listing that got no reply is asked for again only when another attempt may get one: not
// after the service stayed silent (it was asked twice already), nor after a final status. A 401
// is final only once the token itself is found rejected.
std::optional<std::string> KumuloServer::FinalFailure(const RemoteStore::Listing& listing,
                                                      bool& token_checked) {
  switch (listing.outcome) {
    case Outcome::again:
    case Outcome::replied:
      return std::nullopt;
    case Outcome::silent:
      return "the service did not answer";
    case Outcome::refused:
      break;
  }
  if (listing.status == 401 && !token_checked) {
    token_checked = true;
    if (store_.TokenAccepted()) return std::nullopt;
  }
  return "the service answered " + std::to_string(listing.status);
}

ListingReply KumuloServer::Read(const std::string& path, std::vector<char> body) {
  try {
    return ReadListingReply(std::move(body), paths_);
  } catch (const UnusableEntry& entry) {
    throw RemoteSearchError(CannotList(path, entry.what()));
  }
}

// The display path of a folder for messages, or its encoded path when it has none yet.
std::string KumuloServer::FolderName(const std::string& encoded) {
  const std::wstring name = paths_.Display(encoded);
  return name.empty() ? encoded : WideChartoUTF8(name);
}

std::string KumuloServer::CannotList(const std::string& encoded, const std::string& reason) {
  return "cannot list remote folder " + FolderName(encoded) + (reason.empty() ? "" : ": " + reason);
}

// The cached plain listing of the folder that the display path names, if there is one. The listing
// that the last call handed out enters the cache first.
SharedItems KumuloServer::CachedListing(const std::wstring& target, bool deep) {
  FileUncached();
  if (deep) return nullptr;
  const auto cached = KumuloItemList.find(paths_.Encoded(target));
  return cached == KumuloItemList.end() ? nullptr : cached->second;
}

void KumuloServer::FileUncached() {
  if (!uncached_) return;
  // A target without a registered name must not leave an entry that every unknown name would hit.
  const std::string encoded = paths_.Encoded(uncached_->first);
  if (!encoded.empty()) KumuloItemList[encoded] = std::move(uncached_->second);
  uncached_.reset();
}

SharedItems KumuloServer::listKumuloDir(std::wstring target, bool deep) {
  try {
    return ListView(target, deep);
  } catch (const FolderNotFound&) {
    throw RemoteSearchError("remote folder not found: " + WideChartoUTF8(target));
  }
}

SharedItems KumuloServer::ListView(std::wstring target, bool deep) {
  const bool top = target.starts_with(L"\\\\");
  if (target.empty()) target = L"\\";
  if (!top && target != L"\\" && !IsVaultStorePath(target)) {
    target = L"\\" + KumuloVaultStore + target;
  }
  if (SharedItems cached = CachedListing(target, deep)) return cached;
  // Listing the ancestors, down from the root, registers the name of each next folder; the
  // target may then turn out to be listed already.
  if (target != L"\\" && target != L"\\\\") {
    ListView(KumuloFileItem::gouppath(target), false);
    if (SharedItems cached = CachedListing(target, deep)) return cached;
  }
  const std::size_t last_separator = target.rfind(L'\\');
  if (top) target.erase(0, 1);
  SharedItems listing;
  if (last_separator != std::wstring::npos && last_separator > 1) {
    listing = ListFolderOf(target, deep);
  } else if (top) {
    listing = DirKumulo("/", deep);
  } else {
    listing = ListViewRoot(deep);
  }
  listing = KeepSelected(std::move(listing), target, top);
  if (!deep) uncached_.emplace(std::move(target), listing);
  return listing;
}

// A folder below a root. One that the view shows inside the Vault Store but that is mounted
// elsewhere in the product folder is listed from its real place, and `target` becomes that place.
SharedItems KumuloServer::ListFolderOf(std::wstring& target, bool deep) {
  const std::wstring inner = ViewPath(target);
  if (paths_.IsVagrant(paths_.rootparent(inner))) target = inner;
  const std::string encoded = paths_.Encoded(target);
  if (encoded.empty()) throw FolderNotFound{};
  return DirKumulo(encoded, deep);
}

// The Vault Store's content, then each top-level folder mounted in the product folder (after its
// subtree, when deep), in the order of the account's root.
SharedItems KumuloServer::ListViewRoot(bool deep) {
  std::vector<SharedItems> parts;
  const SharedItems root = DirKumulo("/", false);
  for (const KumuloFileItem& item : *root) {
    if (item.name == KumuloVaultStore) {
      // A plain listing of the Vault Store is all that its own display path selects, so the walk
      // to a folder inside it need not ask for it again.
      const std::string vault_store = paths_.Encoded(L"\\" + KumuloVaultStore);
      SharedItems content = DirKumulo(vault_store, deep);
      if (!deep) KumuloItemList[vault_store] = content;
      parts.push_back(std::move(content));
    } else if (item.mount != MountPlace::outside) {
      if (deep) parts.push_back(DirKumulo(item.path, deep));
      parts.push_back(std::make_shared<const Items>(1, item));
    }
  }
  return Joined(parts);
}
