// The remote walk against the local service: which items a display path selects, which folders
// it lists on the way, the listing cache, and the retries of a failed listing.
#include "diff/remote/kumulo_server.h"

#include <gtest/gtest.h>

#include "tests/diff/remote/remote_account.h"

namespace {

using Items = std::vector<KumuloFileItem>;
using Paths = std::vector<std::wstring>;
using Listings = std::vector<std::string>;

const std::string kVault = "Kumulo Vault Store";

std::wstring V(const std::wstring& below) { return L"\\Kumulo Vault Store" + below; }

Paths NamePaths(const Items& items) {
  Paths paths;
  for (const KumuloFileItem& item : items) paths.push_back(item.namepath());
  return paths;
}

const Paths kDocsSubtree = {V(L"\\docs\\B.txt"),     V(L"\\docs\\a.txt"),     V(L"\\docs\\a1"),
                            V(L"\\docs\\a1\\x.txt"), V(L"\\docs\\a1\\y.txt"), V(L"\\docs\\sub"),
                            V(L"\\docs\\zz"),        V(L"\\docs\\zz\\x.txt")};

class KumuloServerTest : public RemoteAccount {
 protected:
  Items List(const std::wstring& target, bool deep) {
    return KumuloServer(*api).listKumuloDir(target, deep);
  }
};

TEST_F(KumuloServerTest, TargetsSelectTheirItemsAndListOnlyTheFoldersOnTheWay) {
  const Paths docs = {V(L"\\docs\\B.txt"), V(L"\\docs\\a.txt"), V(L"\\docs\\a1"), V(L"\\docs\\sub"),
                      V(L"\\docs\\zz")};
  const Paths view_root = {V(L"\\docs"), V(L"\\top.txt"), L"\\Photos"};
  Paths deep_view_root = {V(L"\\docs")};
  deep_view_root.insert(deep_view_root.end(), kDocsSubtree.begin(), kDocsSubtree.end());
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
  const Items again = KumuloServer(*api).listKumuloDir(L"\\docs\\", false);
  EXPECT_EQ(NamePaths(again), NamePaths(first));
  EXPECT_EQ(ListingsSinceStart().size(), 3u);
  // The ancestors are known now: a folder below asks for itself alone.
  server.listKumuloDir(L"\\docs\\a1\\", false);
  server.listKumuloDir(L"\\docs\\", true);
  server.listKumuloDir(L"\\docs\\", true);
  const Listings listings = ListingsSinceStart();
  EXPECT_EQ(Listings(listings.begin() + 3, listings.end()),
            (Listings{Listing(kVault + "/docs/a1"), Listing(kVault + "/docs", true),
                      Listing(kVault + "/docs", true)}));
}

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

// The outcome of a plain listing of the account's root: its items, or the reason it failed,
// and how often it was asked for again.
struct RootListing {
  Items items;
  std::string error;
  std::size_t retries = 0;
};

RootListing ListRoot(KumuloAPI& api) {
  RootListing result;
  testing::internal::CaptureStderr();
  try {
    result.items = KumuloServer(api).DirKumulo("/", false);
  } catch (const RemoteSearchError& failure) {
    result.error = failure.what();
  }
  const std::string err = testing::internal::GetCapturedStderr();
  for (std::size_t at = err.find("retry...\n"); at != std::string::npos;
       at = err.find("retry...\n", at + 1)) {
    ++result.retries;
  }
  return result;
}

// A fault plan whose one rule acts on every listing with the actions given as JSON members.
std::string OnListings(const std::string& actions) {
  return R"([{"match": {"path_prefix": "/v1/folders/"}, )" + actions + "}]";
}

TEST_F(KumuloServerTest, ARepliedBodyThatIsNotAListingIsAskedForAgainAndNeverAnEmptyFolder) {
  const std::string gzip_of_empty_listing =
      R"("body_base64": "H4sIAAAAAAACA6tWKkotLs0pUbJSqFbKLEnNLQayomNrawGuFqsqGQAAAA==",)"
      R"( "add_header": "Content-Encoding: gzip")";
  const std::string cases[] = {
      R"("body": "<html><body>Sign in to the network</body></html>")",
      R"("body": "")",
      R"("body": "{}")",
      R"("body": "{\"error\": {\"code\": 500, \"message\": \"busy\"}}")",
      R"("body": "\"items\"")",
      R"("body": "{\"result\": {\"items\": {}}}")",
      R"("body": "{\"result\": {\"items\": null}}")",
      R"("body": "{\"result\": []}")",
      R"("body": "{\"result\": {\"items\": [{\"name\": \"n\", \"path\": \"/bg==\"}, 1]}}")",
      R"("body_prefix": "\ufeff")",
      gzip_of_empty_listing,
  };
  for (const std::string& actions : cases) {
    SetUp();
    SCOPED_TRACE(actions);
    service->SetFaults(OnListings(actions));
    const RootListing listing = ListRoot(*api);
    EXPECT_EQ(listing.error, "cannot list remote folder \\: the reply is not a listing");
    EXPECT_EQ(listing.retries, 3u);
    EXPECT_EQ(ListingsSinceStart().size(), 4u);
  }
  SetUp();
  service->SetFaults(OnListings(R"("count": 2, "body": "{}")"));
  const RootListing recovered = ListRoot(*api);
  EXPECT_EQ(recovered.error, "");
  EXPECT_EQ(recovered.items.size(), 4u);
  EXPECT_EQ(recovered.retries, 2u);
}

TEST_F(KumuloServerTest, AFinalStatusEndsTheListingAtOnceAndA401AfterOneTokenCheck) {
  const struct {
    std::string faults;
    std::string error;
    std::size_t listings;
  } cases[] = {
      {OnListings(R"("status": 404)"), "cannot list remote folder \\: the service answered 404", 1},
      {OnListings(R"("status": 403)"), "cannot list remote folder \\: the service answered 403", 1},
      {OnListings(R"("status": 410)"), "cannot list remote folder \\: the service answered 410", 1},
      {OnListings(R"("status": 302)"), "cannot list remote folder \\: the service answered 302", 1},
      {OnListings(R"("status": 400)"), "cannot list remote folder \\: the service answered 400", 1},
      // The token still holds: the listing is asked for once more.
      {OnListings(R"("status": 401)"), "cannot list remote folder \\: the service answered 401", 2},
      {OnListings(R"("count": 1, "status": 401)"), "", 2},
      // The token is rejected everywhere, the profile included: nothing more is asked.
      {R"([{"status": 401}])", "cannot list remote folder \\: the service answered 401", 1},
      // Statuses worth repeating are repeated.
      {OnListings(R"("count": 3, "status": 429)"), "", 4},
      {OnListings(R"("count": 3, "status": 408)"), "", 4},
  };
  for (const auto& c : cases) {
    SetUp();
    SCOPED_TRACE(c.faults);
    service->SetFaults(c.faults);
    const RootListing listing = ListRoot(*api);
    EXPECT_EQ(listing.error, c.error);
    EXPECT_EQ(listing.items.size(), c.error.empty() ? 4u : 0u);
    EXPECT_EQ(ListingsSinceStart().size(), c.listings);
  }
}

TEST_F(KumuloServerTest, AnEntryThatCannotBeReadFailsTheListingAndNamesTheEntry) {
  const std::string file = R"("path": "/eA==", "id": "eA==")";
  const std::string times = R"("mtime": 1389744000000)";
  const struct {
    std::string entry;
    std::string problem;
  } cases[] = {
      {R"({"path": "/eA==", )" + times + "}", R"(entry 2 has no usable name)"},
      {R"({"name": null, "path": "/eA==", )" + times + "}", R"(entry 2 has no usable name)"},
      {R"({"name": "", "path": "/eA==", )" + times + "}", R"(entry 2 has no usable name)"},
      {R"({"name": 7, "path": "/eA==", )" + times + "}", R"(entry 2 has no usable name)"},
      {R"({"name": "x", )" + file + R"(, "size": "5", )" + times + "}",
       R"(entry 2 ("x") has a "size" that is not a non-negative integer)"},
      {R"({"name": "x", )" + file + R"(, "size": -1, )" + times + "}",
       R"(entry 2 ("x") has a "size" that is not a non-negative integer)"},
      {R"({"name": "x", )" + file + R"(, "size": 1.5, )" + times + "}",
       R"(entry 2 ("x") has a "size" that is not a non-negative integer)"},
      {R"({"name": "x", )" + file + ", " + times + "}",
       R"(entry 2 ("x") has a "size" that is not a non-negative integer)"},
      {R"({"name": "x", )" + file + R"(, "size": 1})",
       R"(entry 2 ("x") has a "mtime" that is not a non-negative integer)"},
      {R"({"name": "x", )" + file + R"(, "size": 1, "mtime": "1389744000000"})",
       R"(entry 2 ("x") has a "mtime" that is not a non-negative integer)"},
      {R"({"name": "x", )" + file + R"(, "size": 1, "mtime": 1e300})",
       R"(entry 2 ("x") has a "mtime" that is not a non-negative integer)"},
      {R"({"name": "x", )" + file + R"(, "size": 1, )" + times + R"(, "ctime": true})",
       R"(entry 2 ("x") has a "ctime" that is not a non-negative integer)"},
      {R"({"name": "x", )" + file + R"(, "size": 1, )" + times + R"(, "birth_time": -5})",
       R"(entry 2 ("x") has a "birth_time" that is not a non-negative integer)"},
  };
  const std::string first = R"({"name": "a", "path": "/YQ==", )" + times + "}";
  for (const auto& c : cases) {
    SetUp();
    SCOPED_TRACE(c.entry);
    std::string body = R"({"result": {"items": [)" + first + ", " + c.entry + "]}}";
    std::string escaped;
    for (const char ch : body) escaped += ch == '"' ? std::string("\\\"") : std::string(1, ch);
    service->SetFaults(OnListings(R"("body": ")" + escaped + "\""));
    const RootListing listing = ListRoot(*api);
    EXPECT_EQ(listing.error, "cannot list remote folder \\: " + c.problem);
    EXPECT_EQ(ListingsSinceStart().size(), 1u);
  }
}

// The whole listing is read before its items are made, so a reply that lists every folder after
// its content still names the content below its folder.
TEST_F(KumuloServerTest, ADeepListingNamesItsItemsWhateverTheOrderOfItsEntries) {
  List(L"\\docs\\", false);  // the ancestors are known from here on
  service->SetFaults(OnListings(R"("reverse_entries": true)"));
  EXPECT_EQ(NamePaths(KumuloServer(*api).listKumuloDir(L"\\docs\\", true)),
            Paths(kDocsSubtree.rbegin(), kDocsSubtree.rend()));
}

}  // namespace
