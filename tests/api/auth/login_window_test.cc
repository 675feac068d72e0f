/*
 * Checks the sign-in in which the user opens an address elsewhere and brings back a code. The
 * login prints the address for its port, reads one line and returns the code found in it as wide
 * text. An empty result stands for a cancelled login.
 */
#include "api/auth/login_window.h"

#include <gtest/gtest.h>

#include <sstream>

#include "api/http/url.h"
#include "api/operations/api_constants.h"

namespace {

// After "authorization_code=" the rest of the line is taken as it is, so "c0de42&state=7" keeps
// its tail. A line without that marker is the code itself, trimmed of blanks, tabs and carriage
// returns.
TEST(CodeFromAnswer, TakesTheCodeFromTheAddressOrTheBareLine) {
  const std::pair<std::string, std::string> cases[] = {
      {"c0de42", "c0de42"},
      {"  c0de42 \r", "c0de42"},
      {"https://localhost:47443/v1/oauth2/accessing?authorization_code=c0de42", "c0de42"},
      {"https://h/v1/oauth2/accessing?authorization_code=c0de42&state=7", "c0de42&state=7"},
      {"", ""},
      {" \t\r", ""},
      {"https://h/v1/oauth2/accessing?authorization_code=", ""},
  };
  for (const auto& [line, code] : cases) EXPECT_EQ(CodeFromAnswer(line), code) << line;
}

// The second port shows that the argument is used and not the port fixed in the build.
TEST(SignInAddress, IsTheAuthenticatePageOfThisClientAtThePortGiven) {
  for (const int port : {build_settings::api_port, 8443}) {
    EXPECT_EQ(SignInAddress(port), std::string("https://") + build_settings::api_host + ":" +
                                       std::to_string(port) + "/v1/oauth2/authenticate?client_id=" +
                                       ClientID + "&redirect=" + URLencode(API_redirect));
  }
}

// Only the first line counts: "\nabc\n" is a cancellation although a code follows.
TEST(LoginKumulo, ShowsTheAddressAndReturnsTheCodeOrNothingWhenCancelled) {
  const std::pair<std::string, std::wstring> cases[] = {
      {"https://x/accessing?authorization_code=abc\nignored\n", L"abc"},
      {"abc", L"abc"},
      {"\nabc\n", L""},
      {"", L""},
  };
  for (const auto& [input, code] : cases) {
    std::istringstream in(input);
    std::ostringstream out;
    EXPECT_EQ(LoginKumulo(8443).Login(in, out), code) << input;
    EXPECT_NE(out.str().find(SignInAddress(8443)), std::string::npos);
  }
}

}  // namespace
