/*
 * Sends one request on a borrowed client, with the access token in the query. Call starts from
 * cleared records, sends, wipes the token from the request and only then judges the reply.
 */
#include "api/operations/service_call.h"

#include <iostream>
#include <utility>

#include "api/text.h"

ServiceCall::ServiceCall(HttpsClient& client, const std::wstring& access_token)
    : client_(client), access_token_(access_token) {}

bool ServiceCall::Call(const char* operation, ServiceVerb verb, const std::string& target,
                       ServiceFields query, const ServiceFields& form) {
  Start(std::move(query));
  switch (verb) {
    case ServiceVerb::get:
      client_.GET(target);
      break;
    case ServiceVerb::post:
      client_.POST(target, form);
      break;
    case ServiceVerb::remove:
      client_._DELETE(target, form);
      break;
  }
  Forget();
  return Judge(operation);
}

void ServiceCall::Start(ServiceFields query) {
  client_.Clear();
  client_.request.params = std::move(query);
  // Set after the query is moved in, so it replaces any field of the same name.
  client_.request.params["access_token"] = WideChartoUTF8(access_token_);
}

void ServiceCall::Forget() {
  client_.request.line.clear();
  client_.request.uri.clear();
  client_.request.params.clear();
}

bool ServiceCall::Judge(const char* operation) {
  const HttpsClient::response_data& response = client_.response;
  // Clear and Forget leave this record to the reply, so the status belongs to the request just
  // sent.
  if (response.status == 200) return true;
  std::cerr << operation << " failed\n";
  // Written by length, so a body with zero bytes is not cut short.
  std::cerr.write(response.body.data(), static_cast<std::streamsize>(response.body.size()));
  std::cerr << std::endl;
  return false;
}
