// The console sign-in driven through standard input against the service's pages.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "api/auth/token_file.h"
#include "api/kumulo_api.h"
#include "api/text.h"
#include "tests/support/service_clients.h"
#include "tests/support/service_fixture.h"
#include "tests/support/sign_in_support.h"

namespace {

using kumulo_test::ConsoleCapture;
using kumulo_test::LoggedRequest;

// Answers the email and password prompts only. A case appends the menu answer, so used alone it
// makes the input end at the first choice prompt.
constexpr char kAccount[] = "demo@kumulo.example\nkumulo-demo\n";
// Typed input is not part of the captured output, so the two input prompts stand on one line and
// the line break after them is printed by the sign-in itself.
constexpr char kHead[] = "Login for localhost\nInput Email: Input Password: \nLogin... \n";
constexpr char kConfirmation[] =
    "Confirm Account Access\n"
    "\tKumuloDiff asks to use the Kumulo account demo@kumulo.example\n"
    "\t\t* See the names, sizes and times of your files and folders\n"
    "\t\t* Download your files\n"
    "\t\t* Create, rename, copy, move, upload and delete files and folders\n"
    "1) Allow\n2) Deny\n";
constexpr char kPrompt[] = "please select >";

// Prompts are printed without a line break, so a prompt that was refused is expected as plain
// repetition. A count of zero or less gives an empty string.
std::string Repeat(const std::string& text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

// Signs in against a local service from inside its scratch directory, so the token file with its
// relative name lands there. `service` must stay declared before `cwd`: `cwd` is initialised from
// `service.scratch()`, and destruction in reverse order ends its use before the service goes.
class ConsoleSignIn : public testing::Test {
 protected:
  // Runs the console sign-in with `input` and returns its result and standard output.
  std::pair<int, std::string> Run(const std::string& input) {
    // The capture starts before the client is made and outlives it, so it covers whatever the
    // client prints from construction on.
    ConsoleCapture console(input);
    const std::unique_ptr<KumuloAPI> api = MakeKumuloAPI(kumulo_test::SettingsFor(service));
    const int result = api->authenticate();
    return {result, console.Out()};
  }

  kumulo_test::LocalService service;
  kumulo_test::WorkingDirectory cwd{service.scratch()};
};

// Ties three things together for each case: the result, the exact console text and the token file,
// which must exist after result 0 and must not after result 1.
TEST_F(ConsoleSignIn, Outcomes) {
  const std::string skip_confirm = R"([{"skip_confirm": true}])";
  const struct {
    std::string name, faults, input;
    int result;
    std::string out;  // after the head
  } cases[] = {
      {"allow", "[]", std::string(kAccount) + "1\n", 0, std::string(kConfirmation) + kPrompt},
      {"prompt repeats", "[]", std::string(kAccount) + "0\nallow\n3\n-1\n1 and more\n", 0,
       std::string(kConfirmation) + Repeat(kPrompt, 5)},
      {"deny", "[]", std::string(kAccount) + "2\n", 1,
       std::string(kConfirmation) + kPrompt + "authorization failed\n"},
      {"input ends at the prompt", "[]", kAccount, 1, std::string(kConfirmation) + kPrompt + "\n"},
      {"no confirmation page", skip_confirm, kAccount, 0, ""},
      {"wrong password", "[]", "demo@kumulo.example\nwrong\n1\n", 1, "Login failed.\n"},
      {"login page refused", R"([{"match": {"path_prefix": "/v1/oauth2/authenticate"},
         "status": 503}])",
       kAccount, 1, "unrecognize response\n"},
  };
  for (const auto& c : cases) {
    // The cases share one service, so the faults are set anew each time; otherwise those of one
    // case would act on the next.
    service.SetFaults(c.faults);
    // A token saved by an earlier successful case would make the existence check below fail for a
    // refused sign-in.
    std::filesystem::remove(kTokenFile);
    const auto [result, out] = Run(c.input);
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(out, kHead + c.out) << c.name;
    EXPECT_EQ(std::filesystem::exists(kTokenFile), c.result == 0) << c.name;
  }
}

// Follows a successful sign-in through the request log: fetch the login page, post the account,
// fetch the confirmation, post the choice, trade the code for a token.
TEST_F(ConsoleSignIn, RequestsCarryTheSessionAndThePasswordStaysOffTheConsole) {
  const auto [result, out] = Run(std::string(kAccount) + "1\n");
  ASSERT_EQ(result, 0);
  EXPECT_EQ(out.find("kumulo-demo"), std::string::npos);
  const std::vector<LoggedRequest> requests = service.Requests();
  // Must stop the test on a mismatch, because the code below indexes both lists up to 4.
  ASSERT_EQ(requests.size(), 5u);
  const std::string authorize =
      "https://localhost:" + std::to_string(service.port()) + "/v1/oauth2/authorize?request=";
  const std::pair<std::string, std::string> expected[] = {
      {"GET", "/v1/oauth2/authenticate?client_id=5e1f0c3a&redirect=https%3A%2F%2Flocalhost"},
      {"POST", "/v1/oauth2/authenticate?client_id=5e1f0c3a"},
      {"GET", authorize},
      {"POST", authorize},
      {"GET", "/v1/oauth2/access_token?code="},
  };
  for (std::size_t i = 0; i < requests.size(); ++i) {
    EXPECT_EQ(requests[i].method, expected[i].first);
    // Only the start of a target is compared; the request and code values after it are left open.
    EXPECT_TRUE(requests[i].target.starts_with(expected[i].second)) << requests[i].target;
  }
  // The confirmation form is posted back to the page's own target.
  EXPECT_EQ(requests[3].target, requests[2].target);
  EXPECT_TRUE(requests[1].Header("Cookie").starts_with("csrftoken="));
  // The referer is expected as path and query, without scheme or host.
  EXPECT_TRUE(requests[2].Header("Referer").starts_with("/v1/oauth2/authenticate?client_id="));
  EXPECT_FALSE(LoadToken().empty());
}

// Covers a refused and a completed sign-in, since the client's last exchange differs between them.
// The password must be absent from the console text and from the dump in both.
TEST_F(ConsoleSignIn, DebugDumpAfterwardsHoldsNeitherPasswordNorToken) {
  const struct {
    std::string password;
    int result;
  } cases[] = {{"wrong-s3cret", 1}, {"kumulo-demo", 0}};
  for (const auto& c : cases) {
    std::filesystem::remove(kTokenFile);
    ConsoleCapture console("demo@kumulo.example\n" + c.password + "\n1\n");
    const std::unique_ptr<KumuloAPI> api = MakeKumuloAPI(kumulo_test::SettingsFor(service));
    ASSERT_EQ(api->authenticate(), c.result) << console.Out();
    // The dump goes to the standard output descriptor itself.
    testing::internal::CaptureStdout();
    api->Print();
    // Pushes text still held in the stdio buffer to the descriptor before the capture ends.
    std::fflush(stdout);
    const std::string dump = testing::internal::GetCapturedStdout();
    // Shows that the dump has content; the searches for secrets would also succeed on an empty
    // string.
    EXPECT_NE(dump.find(">>>>>request>>>>>"), std::string::npos);
    EXPECT_EQ((console.Out() + dump).find(c.password), std::string::npos) << c.password;
    if (c.result == 0) {
      // The token is loaded as wide text, while the dump is bytes, so it is converted before the
      // search.
      const std::string token = WideChartoUTF8(LoadToken());
      // An empty string is found at position 0 of any text, which would make the next check fail
      // for the wrong reason.
      ASSERT_FALSE(token.empty());
      EXPECT_EQ(dump.find(token), std::string::npos);
    }
  }
}

// The service answers with an http redirect here. The sign-in must still complete in the usual
// five requests, with the authorize page asked for under https at the service's port.
TEST_F(ConsoleSignIn, PlainSchemeRedirectIsFollowedOverTls) {
  service.SetFaults(R"([{"http_location": true}])");
  EXPECT_EQ(Run(std::string(kAccount) + "1\n").first, 0);
  const std::vector<LoggedRequest> requests = service.Requests();
  ASSERT_EQ(requests.size(), 5u);
  const std::string authorize =
      "https://localhost:" + std::to_string(service.port()) + "/v1/oauth2/authorize?";
  EXPECT_TRUE(requests[2].target.starts_with(authorize)) << requests[2].target;
  EXPECT_EQ(kumulo_test::CountRequests(service, "http://"), 0);
}

}  // namespace
