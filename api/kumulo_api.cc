#include "api/kumulo_api.h"

#include <iostream>

#include "api/auth/token_file.h"
#include "api/json/json_reader.h"
#include "api/operations/api_constants.h"
#include "api/text.h"
#include "api/transfer/connection_pool.h"

KumuloAPI::KumuloAPI()
    : access_token(LoadToken()), download_pool(std::make_unique<ConnectionPool>()) {}

KumuloAPI::~KumuloAPI() {
  if (!access_token.empty()) SaveToken(access_token);
}

std::shared_ptr<jsonitem> KumuloAPI::GetUserProfile() {
  if (!CallService("GetUserProfile", Verb::get, API_Profile)) return nullptr;
  return ReadJsonBody(response.body);
}

bool KumuloAPI::CallService(const char* operation, Verb verb, const std::string& target,
                            Fields query, const Fields& form) {
  StartRequest(std::move(query));
  switch (verb) {
    case Verb::get:
      GET(target);
      break;
    case Verb::post:
      POST(target, form);
      break;
    case Verb::remove:
      _DELETE(target, form);
      break;
  }
  ForgetRequest();
  return Judge(operation);
}

void KumuloAPI::StartRequest(Fields query) {
  Clear();
  request.params = std::move(query);
  request.params["access_token"] = WideChartoUTF8(access_token);
}

void KumuloAPI::ForgetRequest() {
  request.line.clear();
  request.uri.clear();
  request.params.clear();
}

bool KumuloAPI::Judge(const char* operation) {
  if (response.status == 200) return true;
  std::cerr << operation << " failed\n";
  std::cerr.write(response.body.data(), static_cast<std::streamsize>(response.body.size()));
  std::cerr << std::endl;
  return false;
}

std::string KumuloAPI::ResponseText() const {
  return std::string(response.body.begin(), response.body.end());
}

// A token the service rejects shows as a failed request or as an "error" member.
bool KumuloAPI::TokenAccepted() {
  const std::shared_ptr<jsonitem> profile = GetUserProfile();
  return profile && (*profile)["error"]->type == 0;
}

bool KumuloAPI::prepare() {
  if (!access_token.empty() && TokenAccepted()) return true;
  return authenticate_Web() == 0;
}
