// Feeds arbitrary bytes as a folder listing reply ({"result":{"items":[...]}}) to the walk that
// makes its items, registering them in the path maps of a fresh run. A reply that is no listing,
// or holds an entry that cannot be read, must make no item. The registrations are replayed into
// ordinary maps alongside, folders before their content as the walk makes them: the packed path
// maps must give what they give, and each item must be named through the parent's entry as it
// stood when the item was made. Then the display paths go through the parent and Vault Store
// helpers, whose results must stay parts of the path they were given. The listing reader, which
// reads a reply's text without JSON values, must give what the JSON values give, item for item.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "diff/remote/listing_reply.h"
#include "diff/remote/remote_paths.h"
#include "diff/remote/vault_store.h"
#include "diff/select/target.h"
#include "tests/diff/remote/listing_outcome.h"
#include "tests/diff/remote/remote_maps.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

// The path maps as ordinary maps, filled the way an item registers itself.
struct Model {
  std::map<std::string, std::wstring> enc_to_name{{"/", L"\\"}};
  std::map<std::wstring, std::string> name_to_enc{{L"\\", "/"}};
  // Whether the top-level folder mounted at each encoded path is outside the Vault Store: the
  // item registered last under that path says.
  std::map<std::string, bool> vagrant;

  void Register(const std::wstring& display, const std::string& path) {
    name_to_enc[display] = name_to_enc[display + L'\\'] = path;
  }

  void Add(const KumuloFileItem& item) {
    Check(item.parentpath == enc_to_name[std::string(KumuloFileItem::gouppath(item.path))]);
    const std::wstring display = item.namepath();
    Check(display == item.parentpath.str() + L'\\' + item.name);
    Register(display, item.path);
    if (item.mount != MountPlace::outside) {
      Register(L"\\" + KumuloVaultStore + display, item.path);
      Check(item.vagrant == (item.mount == MountPlace::product_folder));
      vagrant[item.path] = item.vagrant;
    }
    enc_to_name[item.path] = display;
  }
};

void CheckMapsHold(const Model& model, RemotePaths& paths) {
  for (const auto& [path, display] : model.enc_to_name) Check(paths.Display(path) == display);
  for (const auto& [display, path] : model.name_to_enc) Check(paths.Encoded(display) == path);
  for (const auto& [path, outside] : model.vagrant) Check(paths.IsVagrant(path) == outside);
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

void CheckPathHelpers(const KumuloFileItem& item, RemotePaths& paths) {
  const std::string_view parent = KumuloFileItem::gouppath(item.path);
  Check(parent == item.path || (item.path.starts_with(parent) && parent.size() < item.path.size()));
  const std::wstring display = item.namepath();
  const std::wstring display_parent = KumuloFileItem::gouppath(display);
  Check(display_parent.empty() ||
        (display_parent.size() < display.size() && IsSeparator(display_parent.back())));
  const std::wstring view = ViewPath(display);
  Check(display.ends_with(view) && (view == display || IsBelowVaultStore(display)));
  Check(!IsBelowVaultStore(display) || IsVaultStorePath(display));
  Check(TargetMatcher(view, false).Matches(view));
  (void)paths.rootparent(display);
}

// The items in the order the walk makes them: by the number of levels of their encoded paths.
std::vector<const KumuloFileItem*> InOrderMade(const std::vector<KumuloFileItem>& items) {
  std::vector<const KumuloFileItem*> order;
  for (const KumuloFileItem& item : items) order.push_back(&item);
  std::stable_sort(order.begin(), order.end(), [](const auto* a, const auto* b) {
    return std::count(a->path.begin(), a->path.end(), '/') <
           std::count(b->path.begin(), b->path.end(), '/');
  });
  return order;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Check(ReaderOutcome(text) == JsonValuesOutcome(text));
  RemotePaths paths;
  const std::shared_ptr<jsonitem> reply = jsonitem::Create(text);
  json_array* entries = ListingEntries(*reply);
  if (!entries) return 0;
  SharedItems listing;
  try {
    listing = ItemsOfListing(*entries, paths);
  } catch (const UnusableEntry&) {
    return 0;
  }
  const std::vector<KumuloFileItem>& items = *listing;
  Model model;
  for (const KumuloFileItem* item : InOrderMade(items)) {
    Check(!item->name.empty());
    model.Add(*item);
  }
  CheckMapsHold(model, paths);
  for (const KumuloFileItem& item : items) CheckPathHelpers(item, paths);
  return 0;
}
