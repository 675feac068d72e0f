// One request of a service operation on the API object's connection: the access token in the
// query and out of the record again, the reply judged by its status, a failure written out.
// Internal.
#pragma once

#include <map>
#include <string>

#include "api/http_client.h"

enum class ServiceVerb { get, post, remove };
using ServiceFields = std::map<std::string, std::string>;

// Used on the API object's thread for one operation; the client and the token are the caller's
// and outlive it.
class ServiceCall {
 public:
  ServiceCall(HttpsClient& client, const std::wstring& access_token);

  // Clears both records, sends `verb` to `target` with the access token and `query` as the query
  // and `form` as a form body (GET sends no body), and takes the token out of the request record
  // again. True when the reply's status is 200; otherwise Judge() writes the failure (a transport
  // failure leaves the status at 0).
  bool Call(const char* operation, ServiceVerb verb, const std::string& target,
            ServiceFields query = {}, const ServiceFields& form = {});

  // The steps of Call, for a request that another verb sends. Start: a clean start with the
  // access token and `query` as the query.
  void Start(ServiceFields query);
  // Takes the request line, target and query out of the request record, so that a debug dump
  // never shows the token.
  void Forget();
  // True when the reply's status is 200; otherwise writes `operation` + " failed" and the reply
  // body to standard error.
  bool Judge(const char* operation);

 private:
  HttpsClient& client_;
  const std::wstring& access_token_;
};
