// The sign-in at the console: the service's login form posted with the typed e-mail and
// password, the redirect followed, the access confirmed by number when the service asks, and the
// authorization code taken from the final redirect and exchanged for the token.
#include <unistd.h>

#include <algorithm>
#include <iostream>

#include "api/auth/sign_in_dialogue.h"
#include "api/auth/sign_in_page.h"
#include "api/http/url.h"
#include "api/kumulo_api.h"
#include "api/operations/api_constants.h"
#include "platform/hidden_input.h"

namespace {

bool Unrecognised() {
  std::cout << "unrecognize response" << std::endl;
  return false;
}

// Overwrites a secret before its memory is given back.
template <class Bytes>
void Wipe(Bytes& secret) {
  std::fill(secret.begin(), secret.end(), '\0');
  secret.clear();
}

}  // namespace

int KumuloAPI::authenticate() {
  std::cout << "Login for " << build_settings::api_host << std::endl;
  std::string email, password;
  std::cout << "Input Email: " << std::flush;
  const bool have_email = static_cast<bool>(std::getline(std::cin, email));
  if (have_email) std::cout << "Input Password: " << std::flush;
  const bool have_password =
      have_email && platform::ReadHiddenLine(std::cin, STDIN_FILENO, password);
  std::cout << std::endl;
  if (!have_password) return 1;  // the input ended: nothing to sign in with
  std::cout << "Login... " << std::endl;
  Reset();
  const bool signed_in = RequestLoginPage() && PostLogin(email, password);
  Wipe(password);
  if (!signed_in) return 1;
  FollowRedirect(GetResponseHeader("Location"));
  if (response.status == 200 && !ConfirmAccess()) return 1;
  if (response.status != 302) return Unrecognised(), 1;
  const std::optional<std::string> code = CodeInLocation(GetResponseHeader("Location"));
  if (!code) {
    std::cout << "authorization failed" << std::endl;
    return 1;
  }
  Clear();
  return Grant_token(*code);
}

bool KumuloAPI::RequestLoginPage() {
  Clear();
  request.params["client_id"] = ClientID;
  request.params["redirect"] = API_redirect;
  GET(API_authenticate);
  cookie = MakeCookie(response.headers);
  referer = request.uri;
  return response.status == 200 || Unrecognised();
}

bool KumuloAPI::PostLogin(const std::string& email, const std::string& password) {
  const std::optional<std::string> form = CutForm(ResponseText());
  if (!form) return Unrecognised();
  std::map<std::string, std::string> fields = FormFields(ScanInputs(*form));
  fields["user"] = email;
  fields["password"] = password;
  Clear();
  AddHeader("Cookie", cookie);
  request.params["client_id"] = ClientID;
  POST(API_authenticate, fields);
  // The posted form holds the password: it must not stay where a debug dump would show it.
  Wipe(fields["password"]);
  Wipe(request.body);
  cookie = MakeCookie(response.headers);
  referer = request.uri;
  if (response.status == 200) {
    std::cout << "Login failed." << std::endl;
    return false;
  }
  return response.status == 302 || Unrecognised();
}

void KumuloAPI::FollowRedirect(const std::string& location) {
  Clear();
  AddHeader("Cookie", cookie);
  AddHeader("Referer", referer);
  request.params["client_id"] = ClientID;
  GET(WithSecureScheme(location));
  referer = request.uri;
}

bool KumuloAPI::ConfirmAccess() {
  const std::string page = ResponseText();
  if (page.find("Confirm Account Access") == std::string::npos) return Unrecognised();
  ShowConfirmation(page, std::cout);
  const std::optional<std::string> form = CutForm(page);
  if (!form) return Unrecognised();
  const std::vector<FormInput> inputs = ScanInputs(*form);
  const std::vector<std::string> choices = SubmitChoices(inputs);
  ShowChoices(choices, std::cout);
  if (choices.empty()) return Unrecognised();
  const std::optional<std::size_t> chosen = AskChoice(choices.size(), std::cin, std::cout);
  if (!chosen) return false;
  const std::map<std::string, std::string> fields =
      ConfirmationFields(inputs, choices[*chosen - 1]);
  Clear();
  AddHeader("Cookie", cookie);
  POST(referer, fields);  // the confirmation page's own target; the form's action is not read
  cookie = MakeCookie(response.headers);
  referer = request.uri;
  return true;
}
