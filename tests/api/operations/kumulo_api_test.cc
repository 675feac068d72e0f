// The API object's token life cycle and prepare against the local service.
#include "api/kumulo_api.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "api/auth/login_window.h"
#include "api/auth/token_file.h"
#include "api/client_settings.h"
#include "api/text.h"
#include "tests/support/service_clients.h"
#include "tests/support/service_fixture.h"
#include "tests/support/sign_in_support.h"

namespace {

using kumulo_test::ConsoleCapture;
using kumulo_test::CountRequests;

constexpr char kGrant[] = "/v1/oauth2/access_token";
constexpr char kProfilePath[] = "/v1/user/profile";

std::string FileBytes(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

unsigned FileMode(const std::filesystem::path& file) {
  struct stat info {};
  stat(file.c_str(), &info);
  return info.st_mode & 0777;
}

class KumuloAPIService : public testing::Test {
 protected:
  // An API object made as KumuloAPI() makes one, connecting to the service.
  std::unique_ptr<KumuloAPI> Api() const {
    return MakeKumuloAPI(kumulo_test::SettingsFor(service));
  }

  kumulo_test::LocalService service;
  kumulo_test::WorkingDirectory cwd{service.scratch()};
};

TEST_F(KumuloAPIService, FirstRunSignsInOnTheWebAndTheNextUsesTheSavedTokenOnly) {
  {
    ConsoleCapture console(kumulo_test::BrowserAnswer(service));
    const std::unique_ptr<KumuloAPI> api = Api();
    EXPECT_TRUE(api->prepare());
    EXPECT_NE(console.Err().find("/v1/oauth2/authenticate?client_id="), std::string::npos);
    EXPECT_EQ(console.Out(), "");
  }
  EXPECT_EQ(CountRequests(service, kProfilePath), 0);
  EXPECT_EQ(CountRequests(service, kGrant), 1);
  const std::string token = WideChartoUTF8(LoadToken());
  ASSERT_FALSE(token.empty());
  EXPECT_EQ(FileMode(kTokenFile), 0600u);

  const std::size_t before = service.Requests().size();
  ConsoleCapture console("");  // a sign-in would be cancelled
  const std::unique_ptr<KumuloAPI> api = Api();
  EXPECT_TRUE(api->prepare());
  const std::vector<kumulo_test::LoggedRequest> requests = service.Requests();
  ASSERT_EQ(requests.size(), before + 1);
  EXPECT_EQ(requests.back().method, "GET");
  EXPECT_TRUE(requests.back().target.starts_with(std::string(kProfilePath) + "?access_token="));
  EXPECT_EQ(console.Out() + console.Err(), "");
}

TEST_F(KumuloAPIService, RejectedTokenOrProfileErrorSignsInAgain) {
  const struct {
    std::string token;
    std::string faults;
    bool message;  // "GetUserProfile failed" on standard error
  } cases[] = {
      {"not-a-token", "[]", true},
      {kumulo_test::kAccessToken,
       R"([{"match": {"path_prefix": "/v1/user/profile"}, "profile_error": true}])", false},
  };
  for (const auto& c : cases) {
    service.SetFaults(c.faults);
    SaveToken(UTF8toWideChar(c.token));
    const int grants = CountRequests(service, kGrant);
    ConsoleCapture console(kumulo_test::BrowserAnswer(service));
    {
      const std::unique_ptr<KumuloAPI> api = Api();
      EXPECT_TRUE(api->prepare()) << c.token;
    }
    EXPECT_EQ(console.Err().starts_with("GetUserProfile failed\n"), c.message) << console.Err();
    EXPECT_EQ(CountRequests(service, kGrant), grants + 1);
    const std::string saved = WideChartoUTF8(LoadToken());
    EXPECT_FALSE(saved.empty());
    EXPECT_NE(saved, c.token);
  }
}

TEST_F(KumuloAPIService, RejectedTokenIsNotLeftForADebugDump) {
  SaveToken(L"rejected-token");
  ConsoleCapture console("");
  const std::unique_ptr<KumuloAPI> api = Api();
  EXPECT_FALSE(api->prepare());
  testing::internal::CaptureStdout();
  api->Print();
  std::fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout().find("rejected-token"), std::string::npos);
  EXPECT_EQ(console.Err().find("rejected-token"), std::string::npos);
}

TEST_F(KumuloAPIService, CancelledSignInFailsAndWritesNoFile) {
  for (const std::string input : {"", "\n", "  \r\n"}) {
    ConsoleCapture console(input);
    {
      const std::unique_ptr<KumuloAPI> api = Api();
      EXPECT_FALSE(api->prepare());
    }
    EXPECT_EQ(console.Out(), "");
  }
  EXPECT_EQ(CountRequests(service, kGrant), 0);
  EXPECT_FALSE(std::filesystem::exists(kTokenFile));
}

TEST_F(KumuloAPIService, GrantWithoutTokenOrRefused) {
  // A 200 reply without "result": the object holds an empty token and writes no file.
  service.SetFaults(R"([{"match": {"path_prefix": "/v1/oauth2/access_token"}, "status": 200}])");
  {
    ConsoleCapture console(kumulo_test::BrowserAnswer(service));
    const std::unique_ptr<KumuloAPI> api = Api();
    EXPECT_TRUE(api->prepare());
    EXPECT_EQ(console.Out(), "");
  }
  EXPECT_FALSE(std::filesystem::exists(kTokenFile));

  service.SetFaults("[]");
  ConsoleCapture console("unknown-code\n");
  {
    const std::unique_ptr<KumuloAPI> api = Api();
    EXPECT_FALSE(api->prepare());
    EXPECT_EQ(api->Grant_token("unknown-code"), 1);
  }
  EXPECT_EQ(console.Out(), "Grant access_token failed\nGrant access_token failed\n");
  EXPECT_FALSE(std::filesystem::exists(kTokenFile));
}

TEST_F(KumuloAPIService, DestructionLeavesAFileThatHoldsTheTokenAlone) {
  // A damaged file: the object holds no token.
  SaveToken(L"damaged-token");
  std::filesystem::resize_file(kTokenFile, std::filesystem::file_size(kTokenFile) - 1);
  const std::string damaged = FileBytes(kTokenFile);
  { const std::unique_ptr<KumuloAPI> api = Api(); }
  EXPECT_EQ(FileBytes(kTokenFile), damaged);

  // A run that only used the saved token: not written again, its mode as it was.
  SaveToken(UTF8toWideChar(kumulo_test::kAccessToken));
  chmod(kTokenFile.c_str(), 0644);
  const std::string sealed = FileBytes(kTokenFile);
  {
    const std::unique_ptr<KumuloAPI> api = Api();
    EXPECT_TRUE(api->prepare());
    EXPECT_TRUE(api->ListFolder("", false));
  }
  EXPECT_EQ(FileBytes(kTokenFile), sealed);
  EXPECT_EQ(FileMode(kTokenFile), 0644u);

  // A granted token is saved by the grant at once, and destruction does not write it again.
  SaveToken(L"rejected-token");
  ConsoleCapture console(kumulo_test::BrowserAnswer(service));
  std::string granted;
  {
    const std::unique_ptr<KumuloAPI> api = Api();
    EXPECT_TRUE(api->prepare());
    granted = FileBytes(kTokenFile);
    EXPECT_NE(LoadToken(), L"rejected-token");
    EXPECT_FALSE(LoadToken().empty());
  }
  EXPECT_EQ(FileBytes(kTokenFile), granted);
}

// The grant could not save its token (a directory stood in the way, and is gone by the end):
// destruction saves it.
TEST_F(KumuloAPIService, DestructionSavesATokenThatTheGrantCouldNotSave) {
  std::filesystem::create_directory(kTokenFile);
  ConsoleCapture console(kumulo_test::BrowserAnswer(service));
  {
    const std::unique_ptr<KumuloAPI> api = Api();
    EXPECT_TRUE(api->prepare());
    EXPECT_NE(console.Err().find("cannot save the access token in token: "), std::string::npos);
    std::filesystem::remove(kTokenFile);
  }
  EXPECT_FALSE(LoadToken().empty());
  EXPECT_EQ(FileMode(kTokenFile), 0600u);
}

// The service is not on the build's port: an object made with its port connects there, and its
// sign-in address names that port.
TEST(KumuloAPISettings, ThePortReachesTheConnectionAndTheSignInAddress) {
  kumulo_test::LocalService service("server", 0);
  ASSERT_NE(service.port(), kumulo_test::LocalService::BuildPort());
  kumulo_test::WorkingDirectory cwd(service.scratch());
  ClientSettings settings;
  settings.port = service.port();
  {
    ConsoleCapture console("");  // the sign-in is cancelled
    EXPECT_FALSE(MakeKumuloAPI(settings)->prepare());
    EXPECT_NE(console.Err().find(SignInAddress(service.port()) + "\n"), std::string::npos);
  }
  SaveToken(UTF8toWideChar(kumulo_test::kAccessToken));
  EXPECT_TRUE(MakeKumuloAPI(settings)->ListFolder("", false));
  EXPECT_EQ(CountRequests(service, "/v1/folders/?"), 1);
}

}  // namespace
