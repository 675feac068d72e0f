/*
 * Fills a new in-memory store and then starts a new run before each test. Adding the files also
 * makes the folders on their way; the later steps only date those folders, add an empty one and
 * attach mount points.
 */
#include "tests/diff/remote/memory_account.h"

namespace {

// 2020-01-01 00:00 UTC: the time of everything in the account unless a test sets another.
constexpr std::int64_t kAccountTimeMs = 1577836800000;

}  // namespace

void MemoryAccount::SetUp() {
  store.emplace();
  for (const auto& [names, content] :
       std::vector<std::pair<std::string, std::string>>{{"Kumulo Vault Store/top.txt", "top"},
                                                        {"Kumulo Vault Store/docs/a.txt", "alpha"},
                                                        {"Kumulo Vault Store/docs/B.txt", "b"},
                                                        {"Kumulo Vault Store/docs/a1/x.txt", "x"},
                                                        {"Kumulo Vault Store/docs/a1/y.txt", "y"},
                                                        {"Kumulo Vault Store/docs/zz/x.txt", "zx"},
                                                        {"Photos/2014/p.jpg", "jpeg"},
                                                        {"Archive/old.txt", "old"},
                                                        {"Loose/l.txt", "l"}}) {
    store->AddFile(names, content, kAccountTimeMs);
  }
  // Folders made on the way to a file carry the store's default time, so each is named again here
  // to get the account's time. docs/sub holds no file and comes into being only through this list.
  for (const char* folder :
       {"Kumulo Vault Store", "Kumulo Vault Store/docs", "Kumulo Vault Store/docs/a1",
        "Kumulo Vault Store/docs/sub", "Kumulo Vault Store/docs/zz", "Photos", "Photos/2014",
        "Archive", "Loose"}) {
    store->AddFolder(folder, kAccountTimeMs);
  }
  // Setting a mount point leaves the folder's time as it is.
  store->SetMountPoint("Photos", "%%%HOME%%%/Kumulo/Photos");
  store->SetMountPoint("Archive", "/mnt/elsewhere");
  test_run.emplace();
}
