/*
 * Signs in through a fixed chain of requests on one client and returns the authorization code.
 * Each step reads the response the step before it left in the client, so no other request may come
 * between them. `cookie_` and `referer_` carry the session from step to step, and the HTTP status
 * decides which way the chain goes. A failing step prints its own message and ends the run with no
 * code.
 */
#include "api/auth/console_sign_in.h"

#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <vector>

#include "api/auth/sign_in_dialogue.h"
#include "api/auth/sign_in_page.h"
#include "api/build_settings.h"
#include "api/http/url.h"
#include "api/operations/api_constants.h"
#include "platform/hidden_input.h"

namespace {

// Returns false so that a caller can report and fail in one expression, as in `status == 200 ||
// Unrecognised()`.
bool Unrecognised() {
  std::cout << "unrecognize response" << std::endl;
  return false;
}

// Overwrites a secret before its memory is given back.
template <class Bytes>
void Wipe(Bytes& secret) {
  // clear() alone would only set the length to zero and leave the characters in the buffer.
  std::fill(secret.begin(), secret.end(), '\0');
  secret.clear();
}

}  // namespace

// Only a reference is kept, so the client must outlive this object.
ConsoleSignIn::ConsoleSignIn(HttpsClient& client) : client_(client) {}

std::optional<std::string> ConsoleSignIn::Run() {
  std::cout << "Login for " << build_settings::api_host << std::endl;
  std::string email, password;
  std::cout << "Input Email: " << std::flush;
  const bool have_email = static_cast<bool>(std::getline(std::cin, email));
  if (have_email) std::cout << "Input Password: " << std::flush;
  const bool have_password =
      have_email && platform::ReadHiddenLine(std::cin, STDIN_FILENO, password);
  std::cout << std::endl;
  if (!have_password) return std::nullopt;  // the input ended: nothing to sign in with
  std::cout << "Login... " << std::endl;
  client_.Reset();
  const bool signed_in = RequestLoginPage() && PostLogin(email, password);
  // Done before the result is looked at, so that a failed sign-in wipes the password too.
  Wipe(password);
  if (!signed_in) return std::nullopt;
  FollowRedirect(client_.GetResponseHeader("Location"));
  // A 200 is the page that asks for confirmation; a 302 skips it. ConfirmAccess replaces the
  // response with the reply to its own post, so the next check for 302 covers both routes.
  if (client_.response.status == 200 && !ConfirmAccess()) return std::nullopt;
  if (client_.response.status != 302) return Unrecognised(), std::nullopt;
  std::optional<std::string> code = CodeInLocation(client_.GetResponseHeader("Location"));
  if (!code) std::cout << "authorization failed" << std::endl;
  return code;
}

bool ConsoleSignIn::RequestLoginPage() {
  client_.Clear();
  client_.request.params["client_id"] = ClientID;
  client_.request.params["redirect"] = API_redirect;
  client_.GET(API_authenticate);
  cookie_ = MakeCookie(client_.response.headers);
  referer_ = client_.request.uri;
  return client_.response.status == 200 || Unrecognised();
}

bool ConsoleSignIn::PostLogin(const std::string& email, const std::string& password) {
  // Reads the page that RequestLoginPage fetched, so it has to come before the client is used for
  // the post.
  const std::optional<std::string> form = CutForm(ResponseText());
  if (!form) return Unrecognised();
  // The form's other named inputs go back with the values the page gave them; just the two
  // credentials are filled in.
  std::map<std::string, std::string> fields = FormFields(ScanInputs(*form));
  fields["user"] = email;
  fields["password"] = password;
  client_.Clear();
  client_.AddHeader("Cookie", cookie_);
  client_.request.params["client_id"] = ClientID;
  client_.POST(API_authenticate, fields);
  // The posted form holds the password: it must not stay where a debug dump would show it.
  Wipe(fields["password"]);
  Wipe(client_.request.body);
  cookie_ = MakeCookie(client_.response.headers);
  referer_ = client_.request.uri;
  // The meaning is the reverse of RequestLoginPage: here 200 is a refused login and 302 is
  // success.
  if (client_.response.status == 200) {
    std::cout << "Login failed." << std::endl;
    return false;
  }
  return client_.response.status == 302 || Unrecognised();
}

// `referer_` ends up as the address of the page fetched here, which ConfirmAccess then uses as its
// post target. `cookie_` keeps the value from the login reply.
void ConsoleSignIn::FollowRedirect(const std::string& location) {
  client_.Clear();
  client_.AddHeader("Cookie", cookie_);
  client_.AddHeader("Referer", referer_);
  client_.request.params["client_id"] = ClientID;
  client_.GET(WithSecureScheme(location));
  referer_ = client_.request.uri;
}

bool ConsoleSignIn::ConfirmAccess() {
  const std::string page = ResponseText();
  if (page.find("Confirm Account Access") == std::string::npos) return Unrecognised();
  ShowConfirmation(page, std::cout);
  const std::optional<std::string> form = CutForm(page);
  if (!form) return Unrecognised();
  const std::vector<FormInput> inputs = ScanInputs(*form);
  const std::vector<std::string> choices = SubmitChoices(inputs);
  ShowChoices(choices, std::cout);
  // With no choices AskChoice could accept no number and would prompt until the input ended.
  if (choices.empty()) return Unrecognised();
  const std::optional<std::size_t> chosen = AskChoice(choices.size(), std::cin, std::cout);
  if (!chosen) return false;
  // AskChoice counts from 1, so an answer of 2 picks choices[1].
  const std::map<std::string, std::string> fields =
      ConfirmationFields(inputs, choices[*chosen - 1]);
  client_.Clear();
  client_.AddHeader("Cookie", cookie_);
  // The confirmation page's own target; the form's action is not read.
  client_.POST(referer_, fields);
  cookie_ = MakeCookie(client_.response.headers);
  referer_ = client_.request.uri;
  // True says only that the answer was posted; Run judges the reply by its status.
  return true;
}

std::string ConsoleSignIn::ResponseText() const {
  return std::string(client_.response.body.begin(), client_.response.body.end());
}
