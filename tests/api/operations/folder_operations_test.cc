// The folder and file operations against the local service: what each one sends, what it makes
// of the reply, and what it refuses to send.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "api/auth/token_file.h"
#include "api/kumulo_api.h"
#include "api/text.h"
#include "tests/support/service_clients.h"
#include "tests/support/service_fixture.h"
#include "tests/support/sign_in_support.h"

namespace {

using kumulo_test::ConsoleCapture;
using kumulo_test::EncodedName;
using Form = std::map<std::string, std::string>;

// Drives the folder and file calls of one API object and checks them from three sides: the
// requests the service logged, the tree under its root, and the text on standard error. The
// fixture lays out a small tree and saves a token before it makes the object, so operations run
// without a sign-in. The request log keeps growing during a test, so checks note its length first
// and then look at what was added.
constexpr char kVault[] = "Kumulo Vault Store";
// The token as it appears in a request target, with "/", "+" and "=" percent-encoded. It has to
// match the token that SetUp saves, or the target comparisons fail.
const std::string kToken = "access_token=test%2Ftoken%2Bfor%3Dclients";

class FolderOperations : public testing::Test {
 protected:
  void SetUp() override {
    // The item counts in the listing test rest on this tree: the root holds the vault alone (1),
    // and docs holds sub and a.txt (2).
    std::filesystem::create_directories(service.root() / kVault / "docs" / "sub");
    std::ofstream(service.root() / kVault / "docs" / "a.txt") << "alpha";
    SaveToken(UTF8toWideChar(kumulo_test::kAccessToken));
    api = MakeKumuloAPI(kumulo_test::SettingsFor(service));
  }

  // The encoded path of an item below the root, as the service lists it.
  static std::string PathOf(std::initializer_list<std::string> names) {
    // Each name is encoded on its own, so the slashes between names stay plain: {kVault, "docs"}
    // gives "/", the encoded vault name, then "/docs". An empty list gives an empty string, not
    // "/".
    std::string path;
    for (const std::string& name : names) path += "/" + EncodedName(name);
    return path;
  }

  // The requests logged since the log held "before" entries. The count must come from an earlier
  // service.Requests().size(), since a larger one would put the start iterator past the end.
  std::vector<kumulo_test::LoggedRequest> NewRequests(std::size_t before) const {
    std::vector<kumulo_test::LoggedRequest> all = service.Requests();
    return {all.begin() + static_cast<std::ptrdiff_t>(before), all.end()};
  }

  // The order of these members matters: cwd is built from the service's scratch directory, and
  // api, declared last, is destroyed first, while the working directory and the service still
  // exist.
  kumulo_test::LocalService service;
  kumulo_test::WorkingDirectory cwd{service.scratch()};
  std::unique_ptr<KumuloAPI> api;
};

TEST_F(FolderOperations, ListFolderNormalizesThePathAndAsksForDepthOnlyWhenDeep) {
  const std::string docs = PathOf({kVault, "docs"});
  // An empty path is sent as "/", and a path without its leading slash gets one. The last case
  // leaves out the second argument and expects no depth in the query, so the default is a shallow
  // listing.
  const struct {
    std::function<std::shared_ptr<jsonitem>(KumuloAPI&)> call;
    std::string target;
    int items;
  } cases[] = {
      {[](KumuloAPI& a) { return a.ListFolder("", false); }, "/v1/folders/?" + kToken, 1},
      {[&](KumuloAPI& a) { return a.ListFolder(docs.substr(1), true); },
       "/v1/folders" + docs + "?" + kToken + "&depth=0", 2},
      {[&](KumuloAPI& a) { return a.ListFolder(UTF8toWideChar(docs)); },
       "/v1/folders" + docs + "?" + kToken, 2},
  };
  for (const auto& c : cases) {
    const std::size_t before = service.Requests().size();
    const std::shared_ptr<jsonitem> reply = c.call(*api);
    ASSERT_TRUE(reply) << c.target;
    EXPECT_EQ((*(*reply)["result"])["items"]->size(), c.items) << c.target;
    const auto requests = NewRequests(before);
    // Fatal on a mismatch, because requests[0] is read next.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, c.target);
  }
}

TEST_F(FolderOperations, EachOperationSendsItsVerbTargetQueryAndFormAndTakesEffect) {
  const std::string vault = PathOf({kVault}), docs = PathOf({kVault, "docs"});
  const std::string file = PathOf({kVault, "docs", "a.txt"});
  // The cases run in order and build on each other: docs is copied while it still holds a.txt,
  // then a.txt becomes b.txt, b.txt moves out as top.txt, and the deletes remove top.txt and
  // copied. Reordering them breaks later cases.
  const struct {
    std::function<bool(KumuloAPI&)> call;
    std::string method, target;
    Form form;
    // Joined to the vault directory, so "../top.txt" means an item beside the vault. The two
    // delete cases name docs, which exists anyway; their effect is checked after the loop.
    std::filesystem::path appears;  // below the account root, after the call
  } cases[] = {
      {[&](KumuloAPI& a) { return a.AddFolder(docs, L"N\u00ebw"); },
       "POST",
       "/v1/folders" + docs + "?" + kToken,
       {{"folder_name", "N\u00ebw"}},
       "docs/N\u00ebw"},
      {[&](KumuloAPI& a) {
         return a.RenameFolder(PathOf({kVault, "docs", "sub"}), L"Sub");
       },
       "POST", "/v1/folders?" + kToken + "&operation=rename",
       Form{{"from", PathOf({kVault, "docs", "sub"})}, {"filename", "Sub"}}, "docs/Sub"},
      {[&](KumuloAPI& a) {
         // The source goes in without its leading slash, yet the form must carry it with one.
         return a.CopyMoveFolder(docs.substr(1), vault, L"copied", KumuloAPI::copy);
       },
       "POST", "/v1/folders?" + kToken + "&operation=copy",
       Form{{"from", docs}, {"to", vault}, {"filename", "copied"}}, "copied/a.txt"},
      {[&](KumuloAPI& a) { return a.RenameFile(UTF8toWideChar(file), L"b.txt"); }, "POST",
       "/v1/files?" + kToken + "&operation=rename", Form{{"from", file}, {"filename", "b.txt"}},
       "docs/b.txt"},
      {[&](KumuloAPI& a) {
         // An empty destination stands for the root and is sent as "/".
         return a.CopyMoveFile(PathOf({kVault, "docs", "b.txt"}), "", L"top.txt", KumuloAPI::move);
       },
       "POST", "/v1/files?" + kToken + "&operation=move",
       Form{{"from", PathOf({kVault, "docs", "b.txt"})}, {"to", "/"}, {"filename", "top.txt"}},
       "../top.txt"},
      {[&](KumuloAPI& a) { return a._DeleteFile(PathOf({"top.txt"})); }, "DELETE",
       "/v1/files?" + kToken, Form{{"path", PathOf({"top.txt"})}}, "docs"},
      {[&](KumuloAPI& a) {
         return a.DeleteFolder(UTF8toWideChar(PathOf({kVault, "copied"})));
       },
       "DELETE", "/v1/folders?" + kToken, Form{{"path", PathOf({kVault, "copied"})}}, "docs"},
  };
  for (const auto& c : cases) {
    const std::size_t before = service.Requests().size();
    ConsoleCapture console("");
    EXPECT_TRUE(c.call(*api)) << c.target << console.Err();
    const auto requests = NewRequests(before);
    ASSERT_EQ(requests.size(), 1u) << c.target;
    EXPECT_EQ(requests[0].method, c.method);
    EXPECT_EQ(requests[0].target, c.target);
    EXPECT_EQ(requests[0].form, c.form) << c.target;
    EXPECT_TRUE(std::filesystem::exists(service.root() / kVault / c.appears)) << c.appears;
    EXPECT_EQ(console.Err(), "");
  }
  EXPECT_FALSE(std::filesystem::exists(service.root() / "top.txt"));
  EXPECT_FALSE(std::filesystem::exists(service.root() / kVault / "copied"));
}

TEST_F(FolderOperations, RootGuardsAndNameChecksSendNothing) {
  // A root path is refused silently, a bad name with a message. The case with an empty path and
  // ".hidden" expects the message, so the name is checked before the path.
  const struct {
    std::function<bool(KumuloAPI&)> call;
    std::string message;
  } cases[] = {
      {[](KumuloAPI& a) { return a.DeleteFolder("/"); }, ""},
      {[](KumuloAPI& a) { return a.DeleteFolder(std::wstring()); }, ""},
      {[](KumuloAPI& a) { return a._DeleteFile(""); }, ""},
      {[](KumuloAPI& a) { return a.RenameFolder("/", L"x"); }, ""},
      {[](KumuloAPI& a) { return a.RenameFile("", L"x"); }, ""},
      {[](KumuloAPI& a) { return a.RenameFolder("", L".hidden"); }, "newname is invalid\n"},
      {[](KumuloAPI& a) { return a.AddFolder("/x", L"a/b"); }, "newname is invalid\n"},
      {[](KumuloAPI& a) { return a.RenameFile("/x", L"a\\b"); }, "newname is invalid\n"},
      {[](KumuloAPI& a) { return a.CopyMoveFile("/x", "/", L"", KumuloAPI::copy); },
       "newname is invalid\n"},
      {[](KumuloAPI& a) { return a.CopyMoveFolder("/x", "/", L"a?", KumuloAPI::move); },
       "newname is invalid\n"},
  };
  // Taken once for the whole table: an unchanged count at the end shows that no case sent a
  // request.
  const std::size_t before = service.Requests().size();
  for (const auto& c : cases) {
    ConsoleCapture console("");
    EXPECT_FALSE(c.call(*api));
    EXPECT_EQ(console.Err(), c.message);
  }
  EXPECT_EQ(service.Requests().size(), before);
}

TEST_F(FolderOperations, AFailedOperationWritesItsLineAndTheReplyBody) {
  const std::string unknown = PathOf({"none"});
  const struct {
    // ListFolder returns a pointer, so its case compares it with nullptr to fit this signature.
    std::function<bool(KumuloAPI&)> call;
    std::string line;
  } cases[] = {
      {[&](KumuloAPI& a) { return a.ListFolder(unknown, false) != nullptr; }, "ListFolder failed"},
      {[&](KumuloAPI& a) { return a.DeleteFolder(unknown); }, "DeleteFolder failed"},
      {[&](KumuloAPI& a) { return a._DeleteFile(unknown); }, "DeleteFile failed"},
      {[&](KumuloAPI& a) { return a.RenameFile(unknown, L"x"); }, "RenameFile failed"},
      {[&](KumuloAPI& a) { return a.CopyMoveFolder(unknown, "/", L"x", KumuloAPI::copy); },
       "Copy/MoveFolder failed"},
      {[&](KumuloAPI& a) { return a.CopyMoveFile(unknown, "/", L"x", KumuloAPI::move); },
       "Copy/MoveFile failed"},
  };
  for (const auto& c : cases) {
    ConsoleCapture console("");
    EXPECT_FALSE(c.call(*api));
    // The operation's own line comes first, then the reply body, here a JSON error with code 404
    // because nothing named "none" exists.
    EXPECT_TRUE(console.Err().starts_with(c.line + "\n{\"error\": {\"code\": 404"))
        << console.Err();
    EXPECT_TRUE(console.Err().ends_with("}\n")) << console.Err();
  }
}

TEST_F(FolderOperations, AnUnknownCopyModeSendsNoOperation) {
  const std::size_t before = service.Requests().size();
  ConsoleCapture console("");
  // The result is not checked, only the request. One still goes out, and comparing its whole
  // target shows that it has no "&operation=" part.
  api->CopyMoveFile(PathOf({kVault, "docs", "a.txt"}), PathOf({kVault}), L"c.txt",
                    static_cast<KumuloAPI::copymode>(7));
  const auto requests = NewRequests(before);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, "/v1/files?" + kToken);
}

}  // namespace
