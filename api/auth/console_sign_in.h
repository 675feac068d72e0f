// The sign-in at the console: the service's login form posted with the typed e-mail and
// password, the redirect followed, the access confirmed by number when the service asks, and the
// authorization code taken from the final redirect. Internal; the first part of
// KumuloAPI::authenticate, which exchanges the code for the token.
#pragma once

#include <optional>
#include <string>

#include "api/http_client.h"

// One sign-in on the API object's thread and connection (`client`, the caller's). The password
// is wiped from memory and from the request record once posted, and never written out.
class ConsoleSignIn {
 public:
  explicit ConsoleSignIn(HttpsClient& client);

  // Writes "Login for <host>" and asks on standard input for the e-mail and the password (read
  // without echo on a terminal), then signs in. The authorization code, or nullopt when the input
  // ended, the user declined, or a step failed with its message on standard output ("Login
  // failed.", "unrecognize response", "authorization failed").
  std::optional<std::string> Run();

 private:
  // The steps; those that can fail return false after their message.
  bool RequestLoginPage();
  bool PostLogin(const std::string& email, const std::string& password);
  void FollowRedirect(const std::string& location);
  bool ConfirmAccess();
  std::string ResponseText() const;

  HttpsClient& client_;
  std::string cookie_;   // Cookie header of the next request
  std::string referer_;  // target of the last request
};
