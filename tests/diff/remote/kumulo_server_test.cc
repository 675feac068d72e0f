// The remote walk over a store in memory: which items a display path selects, which folders it
// lists on the way, the listing cache, and how it treats listings that fail or are not listings.
#include "diff/remote/kumulo_server.h"

#include <gtest/gtest.h>

#include "tests/diff/remote/memory_account.h"

namespace {

using Items = std::vector<KumuloFileItem>;
using Paths = std::vector<std::wstring>;
using Listings = std::vector<std::string>;
using Fault = kumulo_test::MemoryStore::ListingFault;

const std::string kVault = "Kumulo Vault Store";

// Display paths begin with a backslash and separate names with backslashes; the paths given to
// Listing use slashes and have no leading one.
std::wstring V(const std::wstring& below) { return L"\\Kumulo Vault Store" + below; }

// The order of the items is kept, so the comparisons below check it too.
Paths NamePaths(const Items& items) {
  Paths paths;
  for (const KumuloFileItem& item : items) paths.push_back(item.namepath());
  return paths;
}

const Paths kDocsSubtree = {V(L"\\docs\\B.txt"),     V(L"\\docs\\a.txt"),     V(L"\\docs\\a1"),
                            V(L"\\docs\\a1\\x.txt"), V(L"\\docs\\a1\\y.txt"), V(L"\\docs\\sub"),
                            V(L"\\docs\\zz"),        V(L"\\docs\\zz\\x.txt")};

// The outcome of a plain listing of the account's root: its items, or the reason it failed,
// and how often it was asked for again.
struct RootListing {
  Items items;
  std::string error;
  std::size_t retries = 0;
};

// List and ListRoot make a new server for each call, so no cached listing spares a later call its
// request. The store outlives them and records the requests, which is what the tests compare.
class KumuloServerTest : public MemoryAccount {
 protected:
  // Returns a copy of the items, as the server is gone when the call ends; a RemoteSearchError
  // passes through to the test.
  Items List(const std::wstring& target, bool deep) {
    return *KumuloServer(*store, test_run->run).listKumuloDir(target, deep);
  }

  // Retries are counted by their messages in the error stream, the first request not included: 3
  // retries go with 4 listings in the store. After a failure `items` stays empty.
  RootListing ListRoot() {
    RootListing result;
    try {
      result.items = *KumuloServer(*store, test_run->run).DirKumulo("/", false);
    } catch (const RemoteSearchError& failure) {
      result.error = failure.what();
    }
    const std::string err = test_run->Err();
    for (std::size_t at = err.find("retry...\n"); at != std::string::npos;
         at = err.find("retry...\n", at + 1)) {
      ++result.retries;
    }
    return result;
  }
};

// One leading backslash names the view, which joins the vault's content with folders mounted
// beside it, such as Photos, so the root and the vault are both listed before a folder below them.
// Two leading backslashes name the root itself, and the vault is not listed for them. Only the
// last folder is asked for deeply; those on the way get plain listings.
TEST_F(KumuloServerTest, TargetsSelectTheirItemsAndListOnlyTheFoldersOnTheWay) {
  const Paths docs = {V(L"\\docs\\B.txt"), V(L"\\docs\\a.txt"), V(L"\\docs\\a1"), V(L"\\docs\\sub"),
                      V(L"\\docs\\zz")};
  const Paths view_root = {V(L"\\docs"), V(L"\\top.txt"), L"\\Photos"};
  Paths deep_view_root = {V(L"\\docs")};
  deep_view_root.insert(deep_view_root.end(), kDocsSubtree.begin(), kDocsSubtree.end());
  // Photos lies outside the vault, so the vault's deep listing does not reach it and it needs one
  // of its own. Its content comes before the folder itself, whereas docs comes ahead of its
  // content.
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
    // gtest calls SetUp once per test; calling it for each case gives the case a store with an
    // empty record of listings.
    SetUp();
    SCOPED_TRACE(WideChartoUTF8(c.target) + (c.deep ? " deep" : ""));
    EXPECT_EQ(NamePaths(List(c.target, c.deep)), c.items);
    EXPECT_EQ(store->listings(), c.listings);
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
      // ADD_FAILURE does not throw, so the listings are still compared and the remaining cases
      // run.
      ADD_FAILURE() << "no error";
    } catch (const RemoteSearchError& error) {
      EXPECT_EQ(error.what(), "remote folder not found: " + WideChartoUTF8(c.target));
    }
    EXPECT_EQ(store->listings(), c.listings);
  }
}

// The cache and the names belong to the walk of one search: a second walk starts afresh.
TEST_F(KumuloServerTest, PlainListingsAreCachedForTheWalkAndDeepOnesAreNot) {
  // One server is kept for the whole test, since the cache lives in it.
  KumuloServer server(*store, test_run->run);
  const SharedItems first = server.listKumuloDir(L"\\docs\\", false);
  const SharedItems again = server.listKumuloDir(L"\\docs\\", false);
  EXPECT_EQ(again, first);  // the very listing that the cache holds, not a copy
  // Three requests in all, for the root, the vault and docs; the second call added none.
  EXPECT_EQ(store->listings().size(), 3u);
  // The ancestors are known now: a folder below asks for itself alone.
  server.listKumuloDir(L"\\docs\\a1\\", false);
  server.listKumuloDir(L"\\docs\\", true);
  server.listKumuloDir(L"\\docs\\", true);
  const Listings listings = store->listings();
  // Past the first three, a1 costs one request, and each deep listing of docs costs one although
  // the same was asked just before.
  EXPECT_EQ(Listings(listings.begin() + 3, listings.end()),
            (Listings{Listing(kVault + "/docs/a1"), Listing(kVault + "/docs", true),
                      Listing(kVault + "/docs", true)}));
  // A new server knows no ancestors and asks for all three folders again, which takes the count
  // from 6 to 9.
  KumuloServer(*store, test_run->run).listKumuloDir(L"\\docs\\", false);
  EXPECT_EQ(store->listings().size(), 9u);
}

// A reply whose text is cut short fails as a request that got no reply does.
TEST_F(KumuloServerTest, AFailedListingIsAskedForAgainThreeTimes) {
  // The closing ]}} is missing, so the text does not parse, although its one entry is complete.
  const std::string cut = R"({"result": {"items": [{"name": "a", "path": "/bg==", "mtime": 1})";
  const struct {
    Fault fault;
    std::size_t retries;
    // A listing gets one request and up to three retries. Two faults leave the third request to
    // succeed; four use up every attempt.
    bool listed;
  } cases[] = {{Fault::Failing(2), 2, true},
               {Fault::Failing(4), 3, false},
               {Fault::Replying(cut, 2), 2, true},
               {Fault::Replying(cut, 4), 3, false}};
  for (const auto& c : cases) {
    SetUp();
    store->FailListing("", c.fault);
    const RootListing listing = ListRoot();
    EXPECT_EQ(listing.retries, c.retries);
    // The root of the account holds four items: Archive, the vault, Loose and Photos.
    EXPECT_EQ(listing.items.size(), c.listed ? 4u : 0u);
    EXPECT_EQ(listing.error, c.listed ? "" : "cannot list remote folder \\");
    EXPECT_EQ(store->listings(), Listings(c.retries + 1, Listing("")));
  }
}

// The vault is asked for four times, the first request and three retries. After that the walk
// ends, and docs is never requested.
TEST_F(KumuloServerTest, AnAncestorThatCannotBeListedFailsTheWalkBeforeTheTarget) {
  store->FailListing(kVault, Fault::Failing());
  EXPECT_THROW(List(L"\\docs\\", true), RemoteSearchError);
  EXPECT_EQ(store->listings(), (Listings{Listing(""), Listing(kVault), Listing(kVault),
                                         Listing(kVault), Listing(kVault)}));
}

TEST_F(KumuloServerTest, ARepliedBodyThatIsNotAListingIsAskedForAgainAndNeverAnEmptyFolder) {
  // Some of these are valid JSON of the wrong shape, and in one a single entry that is no object
  // spoils the whole reply. The last body is built with its length, 8, because it holds zero
  // bytes, at the first of which a plain literal would end.
  const std::string cases[] = {
      "<html><body>Sign in to the network</body></html>",
      "",
      "{}",
      R"({"error": {"code": 500, "message": "busy"}})",
      R"("items")",
      R"({"result": {"items": {}}})",
      R"({"result": {"items": null}})",
      R"({"result": []})",
      R"({"result": {"items": [{"name": "n", "path": "/bg=="}, 1]}})",
      "\xEF\xBB\xBF{\"result\": {\"items\": []}}",
      std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00", 8),  // a gzip header
  };
  for (const std::string& body : cases) {
    SetUp();
    SCOPED_TRACE(body);
    store->FailListing("", Fault::Replying(body));
    const RootListing listing = ListRoot();
    // The reason in the text sets this failure apart from a request that got no reply, though both
    // are retried three times.
    EXPECT_EQ(listing.error, "cannot list remote folder \\: the reply is not a listing");
    EXPECT_EQ(listing.retries, 3u);
    EXPECT_EQ(store->listings().size(), 4u);
  }
  // A bad reply is not final: after two of them the third request brings the four items.
  SetUp();
  store->FailListing("", Fault::Replying("{}", 2));
  const RootListing recovered = ListRoot();
  EXPECT_EQ(recovered.error, "");
  EXPECT_EQ(recovered.items.size(), 4u);
  EXPECT_EQ(recovered.retries, 2u);
}

// Asking again would not change these answers, so there are no retries, unlike for a failed
// request or an unreadable body. Only a 401 may lead to a second request, and only if the token
// check finds the token still accepted.
TEST_F(KumuloServerTest, AFinalStatusOrSilenceEndsTheListingAtOnceAndA401AfterOneTokenCheck) {
  const struct {
    Fault fault;
    bool token_accepted;
    std::string error;
    std::size_t listings;
  } cases[] = {
      {Fault::Refusing(404), true, "cannot list remote folder \\: the service answered 404", 1},
      {Fault::Refusing(302), true, "cannot list remote folder \\: the service answered 302", 1},
      {Fault::Silent(), true, "cannot list remote folder \\: the service did not answer", 1},
      // The token still holds: the listing is asked for once more, and a second 401 is final.
      {Fault::Refusing(401), true, "cannot list remote folder \\: the service answered 401", 2},
      {Fault::Refusing(401, 1), true, "", 2},
      {Fault::Refusing(401), false, "cannot list remote folder \\: the service answered 401", 1},
  };
  for (const auto& c : cases) {
    SetUp();
    SCOPED_TRACE(c.error + " " + std::to_string(c.fault.status));
    // The fault is set after SetUp, as it belongs to the store of this case.
    store->FailListing("", c.fault);
    // Decides how the token check after a 401 turns out; the other rows do not depend on it.
    store->SetTokenAccepted(c.token_accepted);
    const RootListing listing = ListRoot();
    EXPECT_EQ(listing.error, c.error);
    EXPECT_EQ(listing.items.size(), c.error.empty() ? 4u : 0u);
    EXPECT_EQ(store->listings().size(), c.listings);
  }
}

// The reply is a proper listing here, so it is not asked for again and one request is recorded.
// Entries are counted from 1, and the bad one follows a good one, hence "entry 2"; its name is
// quoted where it has a usable one.
TEST_F(KumuloServerTest, AnEntryThatCannotBeReadFailsTheListingAndNamesTheEntry) {
  // An entry with an id must also have a size. The good entry `first` has neither and passes,
  // while "x" with an id and no size fails.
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
    store->FailListing(
        "", Fault::Replying(R"({"result": {"items": [)" + first + ", " + c.entry + "]}}"));
    const RootListing listing = ListRoot();
    EXPECT_EQ(listing.error, "cannot list remote folder \\: " + c.problem);
    EXPECT_EQ(store->listings().size(), 1u);
  }
}

// The whole listing is read before its items are made, so a reply that lists every folder after
// its content still names the content below its folder.
TEST_F(KumuloServerTest, ADeepListingNamesItsItemsWhateverTheOrderOfItsEntries) {
  KumuloServer server(*store, test_run->run);
  server.listKumuloDir(L"\\docs\\", false);  // the ancestors are known from here on
  store->ListInReverse(true);
  // Reversed, docs\a1\y.txt comes before docs\a1 and must still be named below it; items named one
  // by one as they are read would not know that folder yet.
  EXPECT_EQ(NamePaths(*server.listKumuloDir(L"\\docs\\", true)),
            Paths(kDocsSubtree.rbegin(), kDocsSubtree.rend()));
}

}  // namespace
