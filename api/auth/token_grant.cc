// The web sign-in and the exchange of an authorization code for the access token.
#include <iostream>
#include <system_error>

#include "api/auth/login_window.h"
#include "api/auth/token_file.h"
#include "api/json/json_reader.h"
#include "api/kumulo_api.h"
#include "api/operations/api_constants.h"
#include "api/text.h"

namespace {

// The run goes on with the token it was granted; without a saved one the next run signs in again.
void ReportUnsavedToken(int error) {
  if (error == 0) return;
  std::cerr << "cannot save the access token in " << kTokenFile.string() << ": "
            << std::generic_category().message(error) << std::endl;
}

}  // namespace

int KumuloAPI::authenticate_Web() {
  LoginKumulo window;
  const std::wstring answer = window.Login();
  if (answer.empty()) return 1;
  const std::string code = SystemStringToStdString(answer);
  if (code.empty()) return 2;
  return Grant_token(code);
}

int KumuloAPI::Grant_token(std::string auth_code) {
  Clear();
  request.params["code"] = auth_code;
  request.params["secret"] = ClientSecret;
  GET(API_Granttoken);
  // A refused exchange and a reply cut short both leave the run without a token.
  const std::shared_ptr<jsonitem> reply =
      response.status == 200 ? ReadJsonBody(response.body) : nullptr;
  if (reply) access_token = (*(*reply)["result"])["access_token"]->GetString();
  // The reply holds the token: it is not kept where a debug dump would show it.
  response.body.assign(response.body.size(), '\0');
  response.body.clear();
  if (!reply) {
    std::cout << "Grant access_token failed" << std::endl;
    return 1;
  }
  if (!access_token.empty()) ReportUnsavedToken(SaveToken(access_token));
  return 0;
}
