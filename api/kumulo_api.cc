#include "api/kumulo_api.h"

#include <iostream>

#include "api/api_constants.h"
#include "api/text.h"
#include "api/token_file.h"

KumuloAPI::KumuloAPI() : access_token(LoadToken()) {}

KumuloAPI::~KumuloAPI() {
  if (!access_token.empty()) SaveToken(access_token);
}

std::shared_ptr<jsonitem> KumuloAPI::GetUserProfile() {
  Clear();
  request.params["access_token"] = WideChartoUTF8(access_token);
  GET(API_Profile);
  if (response.status != 200) {
    std::cerr << "GetUserProfile failed\n";
    std::cerr.write(response.body.data(), static_cast<std::streamsize>(response.body.size()));
    std::cerr << std::endl;
    // The request names the token; a debug dump after this failure must not show it.
    request.line.clear();
    request.uri.clear();
    request.params.clear();
    return nullptr;
  }
  return jsonitem::Create(ResponseText());
}

std::string KumuloAPI::ResponseText() const {
  return std::string(response.body.begin(), response.body.end());
}

bool KumuloAPI::prepare() {
  if (!access_token.empty()) {
    // A token the service rejects shows as a failed request or as an "error" member.
    const std::shared_ptr<jsonitem> profile = GetUserProfile();
    if (profile && (*profile)["error"]->type == 0) return true;
  }
  return authenticate_Web() == 0;
}
