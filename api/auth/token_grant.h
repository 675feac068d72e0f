// The exchange of an authorization code for the access token, and the message of a token that
// could not be saved. Internal; the body of KumuloAPI::Grant_token.
#pragma once

#include <optional>
#include <string>

#include "api/http_client.h"

// Asks the service on `client`'s connection (the API object's, on its thread) for the token that
// `auth_code` grants. The token the reply holds, empty when it holds none, when the status is 200
// and the reply is whole; otherwise nullopt, after "Grant access_token failed" on standard
// output. The reply's body, which holds the token, is wiped either way.
std::optional<std::wstring> RequestToken(HttpsClient& client, const std::string& auth_code);

// Writes "cannot save the access token in token: <reason>" to standard error for a SaveToken
// result other than 0; nothing for 0.
void ReportUnsavedToken(int error);
