#include "diff/remote/remote_paths.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <string_view>

#include "diff/remote/vault_store.h"

namespace {

// The number of levels of an encoded path: its "/"s, a folder's items having one more than the
// folder.
std::size_t Level(std::string_view path) {
  std::size_t level = 0;
  for (std::size_t at = path.find('/'); at != std::string_view::npos; at = path.find('/', at + 1)) {
    ++level;
  }
  return level;
}

// The order in which a listing's items are registered: by level, the listing's order within one.
std::vector<std::size_t> LevelOrder(const std::vector<KumuloFileItem>& items) {
  std::vector<std::size_t> levels(items.size()), order(items.size());
  std::transform(items.begin(), items.end(), levels.begin(),
                 [](const KumuloFileItem& item) { return Level(item.path); });
  std::iota(order.begin(), order.end(), std::size_t{0});
  // A plain listing's items all stand on one level.
  if (std::is_sorted(levels.begin(), levels.end())) return order;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return levels[a] < levels[b]; });
  return order;
}

}  // namespace

// The display paths of a listing's own items that name other items of it, while the listing is
// named: what the maps would hold for those encoded paths had the items before been registered.
// The other items of the listing (most of a large one) are never looked up by their encoded path,
// so naming them costs no entry in a map. The views are of the listing's encoded paths.
class RemotePaths::ListingFolders {
 public:
  // Items of one folder mostly follow each other: a parent is looked up once for all of them.
  explicit ListingFolders(const std::vector<KumuloFileItem>& items) {
    std::optional<std::string_view> last;
    for (const KumuloFileItem& item : items) {
      const std::string_view parent = KumuloFileItem::gouppath(item.path);
      if (item.name.empty() || parent == last) continue;
      names_.try_emplace(parent);
      last = parent;
    }
  }

  // The display path that an item of the listing named so far registered for `encoded`, if any.
  const SharedText* Find(std::string_view encoded) {
    if (last_found_ != encoded) {
      const auto found = names_.find(encoded);
      found_ = found == names_.end() ? nullptr : &found->second;
      last_found_ = encoded;
    }
    return found_ && found_->named ? &found_->display : nullptr;
  }

  // Keeps the display path of a named item whose encoded path names other items.
  void Add(const KumuloFileItem& item) {
    const auto found = names_.find(item.path);
    if (found == names_.end()) return;
    found->second = {SharedText(std::make_shared<const std::wstring>(item.namepath())), true};
  }

 private:
  struct Name {
    SharedText display;
    bool named = false;
  };
  std::unordered_map<std::string_view, Name> names_;  // by the encoded paths that items go up to
  std::optional<std::string_view> last_found_;  // what Find() looked up last, and what it found
  const Name* found_ = nullptr;
};

RemotePaths::RemotePaths() {
  KumuloEncToNameList.insert_or_assign("/", L"\\");
  KumuloNameToEncList.insert_or_assign(L"\\", "/");
}

SharedItems RemotePaths::Register(std::vector<KumuloFileItem> items) {
  ListingFolders folders(items);
  for (const std::size_t i : LevelOrder(items)) Name(items[i], folders);
  pending_.push_back(std::make_shared<const std::vector<KumuloFileItem>>(std::move(items)));
  return pending_.back();
}

void RemotePaths::Name(KumuloFileItem& item, ListingFolders& folders) {
  // A nameless item would take the display path "\" of the view's root away from it.
  if (item.name.empty()) return;
  // An item whose parent is not known yet is named as if it stood at the top level.
  const std::string_view parent = KumuloFileItem::gouppath(item.path);
  if (const SharedText* display = folders.Find(parent)) {
    item.parentpath = *display;
  } else {
    RegisterPending();
    item.parentpath = SharedText(KumuloEncToNameList.Shared(std::string(parent)));
  }
  if (item.mount != MountPlace::outside) {
    item.vagrant = item.mount == MountPlace::product_folder;
    KumuloVagrantList[item.path] = item;
  }
  folders.Add(item);
}

void RemotePaths::RegisterPending() {
  for (const SharedItems& listing : pending_) {
    KumuloNameToEncList.reserve(KumuloNameToEncList.size() + 2 * listing->size());
    KumuloEncToNameList.reserve(KumuloEncToNameList.size() + listing->size());
    for (const std::size_t i : LevelOrder(*listing)) RegisterPaths((*listing)[i]);
  }
  pending_.clear();
}

void RemotePaths::RegisterPaths(const KumuloFileItem& item) {
  if (item.name.empty()) return;
  const std::wstring display = item.namepath();
  RegisterDisplayPath(display, item.path);
  if (item.mount != MountPlace::outside) {
    RegisterDisplayPath(L"\\" + KumuloVaultStore + display, item.path);
  }
  KumuloEncToNameList.insert_or_assign(item.path, display);
}

void RemotePaths::RegisterDisplayPath(const std::wstring& display, const std::string& encoded) {
  KumuloNameToEncList.insert_or_assign(display, encoded);
  KumuloNameToEncList.insert_or_assign(display + L'\\', encoded);
}

std::string RemotePaths::rootparent(std::wstring path) {
  const std::size_t first = path.find_first_not_of(kDisplaySeparators);
  if (first == std::wstring::npos) return "";
  const std::size_t end = path.find_first_of(kDisplaySeparators, first);
  if (end == std::wstring::npos) return "";
  path.resize(end);
  return Encoded(path);
}

bool RemotePaths::IsVagrant(const std::string& encoded) const {
  const auto found = KumuloVagrantList.find(encoded);
  return found != KumuloVagrantList.end() && found->second.vagrant;
}
