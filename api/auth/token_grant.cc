#include "api/auth/token_grant.h"

#include <iostream>
#include <memory>
#include <system_error>

#include "api/auth/token_file.h"
#include "api/json/json_reader.h"
#include "api/operations/api_constants.h"

std::optional<std::wstring> RequestToken(HttpsClient& client, const std::string& auth_code) {
  client.Clear();
  client.request.params["code"] = auth_code;
  client.request.params["secret"] = ClientSecret;
  client.GET(API_Granttoken);
  // A refused exchange and a reply cut short both leave the run without a token.
  const std::shared_ptr<jsonitem> reply =
      client.response.status == 200 ? ReadJsonBody(client.response.body) : nullptr;
  std::optional<std::wstring> token;
  if (reply) token = (*(*reply)["result"])["access_token"]->GetString();
  // The reply holds the token: it is not kept where a debug dump would show it.
  client.response.body.assign(client.response.body.size(), '\0');
  client.response.body.clear();
  if (!reply) std::cout << "Grant access_token failed" << std::endl;
  return token;
}

// The run goes on with the token it was granted; without a saved one the next run signs in again.
void ReportUnsavedToken(int error) {
  if (error == 0) return;
  std::cerr << "cannot save the access token in " << kTokenFile.string() << ": "
            << std::generic_category().message(error) << std::endl;
}
