// The remote walk against the local service: which items a display path selects, which folders
// it lists on the way, the listing cache, and the retries of a failed listing.
#include "diff/kumulo_server.h"

#include <gtest/gtest.h>

#include "tests/remote_account.h"

namespace {

using Items = std::vector<KumuloFileItem>;
using Paths = std::vector<std::wstring>;
using Listings = std::vector<std::string>;

// Used in the paths that Listing takes, which separate levels with a slash; V builds the display
// form, with backslashes.
const std::string kVault = "Kumulo Vault Store";

// Display path of something in the vault folder. An empty argument gives the folder itself,
// "\Kumulo Vault Store", without a trailing backslash.
std::wstring V(const std::wstring& below) { return L"\\Kumulo Vault Store" + below; }

Paths NamePaths(const Items& items) {
  Paths paths;
  for (const KumuloFileItem& item : items) paths.push_back(item.namepath());
  return paths;
}

// What a deep listing of docs gives, in this order, since the tests compare whole vectors. Upper
// case sorts before lower ("B.txt" before "a.txt"), "." before "1" ("a.txt" before "a1"), and a1
// and zz stand directly before their content.
const Paths kDocsSubtree = {V(L"\\docs\\B.txt"),     V(L"\\docs\\a.txt"),     V(L"\\docs\\a1"),
                            V(L"\\docs\\a1\\x.txt"), V(L"\\docs\\a1\\y.txt"), V(L"\\docs\\sub"),
                            V(L"\\docs\\zz"),        V(L"\\docs\\zz\\x.txt")};

class KumuloServerTest : public RemoteAccount {
 protected:
  // Makes a new KumuloServer for the call, so whatever carries over between two calls is kept
  // outside that object.
  Items List(const std::wstring& target, bool deep) {
    return KumuloServer(*api).listKumuloDir(target, deep);
  }
};

// One leading backslash addresses the view, where the vault's content appears beside mounted
// folders such as Photos; two address the account's root as it is. A trailing backslash asks for a
// folder's content. The listings are compared too, so a walk that finds the right items through
// extra requests still fails.
TEST_F(KumuloServerTest, TargetsSelectTheirItemsAndListOnlyTheFoldersOnTheWay) {
  const Paths docs = {V(L"\\docs\\B.txt"), V(L"\\docs\\a.txt"), V(L"\\docs\\a1"), V(L"\\docs\\sub"),
                      V(L"\\docs\\zz")};
  const Paths view_root = {V(L"\\docs"), V(L"\\top.txt"), L"\\Photos"};
  Paths deep_view_root = {V(L"\\docs")};
  deep_view_root.insert(deep_view_root.end(), kDocsSubtree.begin(), kDocsSubtree.end());
  // The position of a folder relative to its content differs here: \docs comes before its files,
  // while \Photos comes after everything below it.
  deep_view_root.insert(deep_view_root.end(), {V(L"\\top.txt"), L"\\Photos\\2014",
                                               L"\\Photos\\2014\\p.jpg", L"\\Photos"});
  const std::string vault_docs = kVault + "/docs";
  const struct {
    std::wstring target;
    bool deep;
    Paths items;
    Listings listings;
  } cases[] = {
      {L"\\", false, view_root, {Listing(""), Listing(kVault)}},
      {L"", false, view_root, {Listing(""), Listing(kVault)}},
      {L"\\", true, deep_view_root, {Listing(""), Listing(kVault, true), Listing("Photos", true)}},
      {L"\\\\", false, {L"\\Archive", V(L""), L"\\Loose", L"\\Photos"}, {Listing("")}},
      // The root is listed as the ancestor, and again for the item of that name.
      {L"\\\\Photos", false, {L"\\Photos"}, {Listing(""), Listing("")}},
      {L"\\\\Loose\\", false, {L"\\Loose\\l.txt"}, {Listing(""), Listing("Loose")}},
      {L"\\docs\\", false, docs, {Listing(""), Listing(kVault), Listing(vault_docs)}},
      {V(L"\\docs\\"), false, docs, {Listing(""), Listing(kVault), Listing(vault_docs)}},
      {L"\\docs\\", true, kDocsSubtree, {Listing(""), Listing(kVault), Listing(vault_docs, true)}},
      {L"\\docs", false, {}, {Listing(""), Listing(kVault), Listing(vault_docs)}},
      {L"\\Photos\\2014\\",
       false,
       {L"\\Photos\\2014\\p.jpg"},
       {Listing(""), Listing(kVault), Listing("Photos"), Listing("Photos/2014")}},
  };
  for (const auto& c : cases) {
    // Each case expects the root to be listed anew, although plain listings are cached for the
    // run. Running the fixture's setup again makes the cases independent of each other and of
    // their order.
    SetUp();
    SCOPED_TRACE(WideChartoUTF8(c.target) + (c.deep ? " deep" : ""));
    EXPECT_EQ(NamePaths(List(c.target, c.deep)), c.items);
    EXPECT_EQ(ListingsSinceStart(), c.listings);
  }
}

TEST_F(KumuloServerTest, AFolderThatIsNotThereStopsTheWalkWhereItsNameIsMissing) {
  const struct {
    std::wstring target;
    Listings listings;
  } cases[] = {
      {L"\\nope\\sub\\", {Listing(""), Listing(kVault)}},
      {L"\\Archive\\", {Listing(""), Listing(kVault)}},  // mounted elsewhere: not in the view
      {L"\\Loose\\", {Listing(""), Listing(kVault)}},    // not mounted: not in the view
      {L"\\\\nope\\", {Listing("")}},
  };
  for (const auto& c : cases) {
    SetUp();
    SCOPED_TRACE(WideChartoUTF8(c.target));
    try {
      // The listing is deep, yet no deep request is expected: the error comes while the ancestors
      // are resolved, before the target is asked for.
      List(c.target, true);
      ADD_FAILURE() << "no error";
    } catch (const RemoteSearchError& error) {
      EXPECT_EQ(error.what(), "remote folder not found: " + WideChartoUTF8(c.target));
    }
    EXPECT_EQ(ListingsSinceStart(), c.listings);
  }
}

TEST_F(KumuloServerTest, PlainListingsAreCachedForTheRunAndDeepOnesAreNot) {
  KumuloServer server(*api);
  const Items first = server.listKumuloDir(L"\\docs\\", false);
  // A second server object gets the same items without a request, so the count stays at three: the
  // root, the vault and docs.
  const Items again = KumuloServer(*api).listKumuloDir(L"\\docs\\", false);
  EXPECT_EQ(NamePaths(again), NamePaths(first));
  EXPECT_EQ(ListingsSinceStart().size(), 3u);
  // The ancestors are known now: a folder below asks for itself alone.
  server.listKumuloDir(L"\\docs\\a1\\", false);
  server.listKumuloDir(L"\\docs\\", true);
  server.listKumuloDir(L"\\docs\\", true);
  const Listings listings = ListingsSinceStart();
  // The first three requests were checked above. What follows is one plain request for a1 and one
  // for each of the two deep listings, which are repeated in full.
  EXPECT_EQ(Listings(listings.begin() + 3, listings.end()),
            (Listings{Listing(kVault + "/docs/a1"), Listing(kVault + "/docs", true),
                      Listing(kVault + "/docs", true)}));
}

// With two failures the third request succeeds, after two retries. With four, the first request
// and its three retries all fail and the error is thrown. The number of requests is thus always
// retries + 1.
TEST_F(KumuloServerTest, AFailedListingIsAskedForAgainThreeTimes) {
  const struct {
    int failures;
    int retries;
    bool listed;
  } cases[] = {{2, 2, true}, {4, 3, false}};
  for (const auto& c : cases) {
    SetUp();
    service->SetFaults(R"([{"match": {"path_prefix": "/v1/folders/"}, "count": )" +
                       std::to_string(c.failures) + R"(, "status": 503}])");
    testing::internal::CaptureStderr();
    std::string error;
    Items items;
    // The exception is caught here so that the captured stderr is collected in both cases; a
    // capture still open would break the next round's CaptureStderr.
    try {
      items = KumuloServer(*api).DirKumulo("/", false);
    } catch (const RemoteSearchError& failure) {
      error = failure.what();
    }
    const std::string err = testing::internal::GetCapturedStderr();
    SCOPED_TRACE(err);
    std::size_t retries = 0;
    for (std::size_t at = err.find("retry...\n"); at != std::string::npos;
         at = err.find("retry...\n", at + 1)) {
      ++retries;
    }
    EXPECT_EQ(retries, static_cast<std::size_t>(c.retries));
    EXPECT_EQ(items.size(), c.listed ? 4u : 0u);
    EXPECT_EQ(error, c.listed ? "" : "cannot list remote folder \\");
    EXPECT_EQ(ListingsSinceStart(), Listings(c.retries + 1, Listing("")));
  }
}

// The fault has no count and stays in force, so the vault is asked for four times, once and three
// retries. The root lies outside the prefix and is listed normally, and docs is never requested.
TEST_F(KumuloServerTest, AnAncestorThatCannotBeListedFailsTheWalkBeforeTheTarget) {
  service->SetFaults(R"([{"match": {"path_prefix": ")" + Listing(kVault) +
                     R"("}, "status": 503}])");
  testing::internal::CaptureStderr();
  EXPECT_THROW(List(L"\\docs\\", true), RemoteSearchError);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("ListFolder failed\n"), std::string::npos) << err;
  EXPECT_EQ(ListingsSinceStart(), (Listings{Listing(""), Listing(kVault), Listing(kVault),
                                            Listing(kVault), Listing(kVault)}));
}

// Of the five entries in the first body only the object becomes an item. Items that are absent, or
// that stand outside "result", give an empty listing rather than an error.
TEST_F(KumuloServerTest, EntriesThatAreNotObjectsAreSkipped) {
  const std::pair<std::string, std::size_t> cases[] = {
      {R"({"result": {"items": [1, "x", null, {"name": "n", "path": "/bg=="}, []]}})", 1},
      {R"({"result": {}})", 0},
      {R"({"items": [{"name": "n", "path": "/bg=="}]})", 0},
  };
  for (const auto& [body, count] : cases) {
    SetUp();
    const std::string reply =
        "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    // The whole HTTP reply travels as a JSON string inside the fault plan, so its quotes and line
    // ends must be escaped. Nothing else is, so the bodies above must hold no backslash or other
    // control character.
    std::string plan = R"([{"count": 1, "raw_reply": ")";
    for (char c : reply) {
      if (c == '"')
        plan += "\\\"";
      else if (c == '\r')
        plan += "\\r";
      else if (c == '\n')
        plan += "\\n";
      else
        plan += c;
    }
    service->SetFaults(plan + "\"}]");
    EXPECT_EQ(KumuloServer(*api).DirKumulo("/", false).size(), count) << body;
  }
}

}  // namespace
