// Runs the local service on a free port (or on a given one) for the length of a test, with an
// account root, a request log and a fault plan of its own under a fresh temporary directory.
// Clients reach it on its port (tests/support/service_clients.h), so that tests in several
// processes each run services of their own side by side.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/scratch_directory.h"

namespace kumulo_test {

// An access token that every LocalService accepts from the start; it holds "/", "+" and "=", which
// reach the service intact only when URL-encoded.
inline constexpr char kAccessToken[] = "test/token+for=clients";

// One line of the service's request log.
struct LoggedRequest {
  std::string method;
  std::string target;                                        // raw, as sent
  std::vector<std::pair<std::string, std::string>> headers;  // in the order received
  std::int64_t body_length = 0;                              // body bytes the service read
  std::map<std::string, std::string> form;  // a folder or file operation's form fields
  int status = 0;      // the status answered; 0 when the connection closed without a reply
  int connection = 0;  // numbers the TCP connections

  // The value of the first header of that name; empty when there is none.
  std::string Header(const std::string& name) const;
};

// The numbers of the TCP connections that `requests` came over.
std::set<int> Connections(const std::vector<LoggedRequest>& requests);

// Reads one line of the request log; throws std::runtime_error when a member is missing.
LoggedRequest ParseLogLine(const std::string& line);

// The encoded form of an item name in the service's paths and file ids (URL-safe Base64).
std::string EncodedName(const std::string& name);

class LocalService {
 public:
  // Starts the service with the certificate and key "<build>/certs/<certificate>.pem/.key" on
  // `port`, 0 for a free one, and returns once it reports that it listens. Throws
  // std::runtime_error when it does not start within 30 seconds; the error carries the service's
  // output.
  explicit LocalService(const std::string& certificate = "server", int port = 0);
  // Stops the service (SIGTERM, then SIGKILL after 10 seconds) and deletes the directory.
  ~LocalService();
  LocalService(const LocalService&) = delete;
  LocalService& operator=(const LocalService&) = delete;

  // The account's files live here; tests put what the service should serve under it.
  const std::filesystem::path& root() const { return root_; }
  // A scratch directory of the test's own, deleted with the service.
  const std::filesystem::path& scratch() const { return scratch_; }

  // Replaces the fault plan (a JSON list of rules, see service/README.md) with `json`; the service
  // reads it again before the next request and starts its counts afresh.
  void SetFaults(const std::string& json);
  // The request log, in the order the requests were answered.
  std::vector<LoggedRequest> Requests() const;
  // Everything the service wrote to its standard output and error so far.
  std::string Output() const;
  // The port it listens on.
  int port() const { return port_; }
  // The port that the build's programs and clients connect to.
  static int BuildPort();

  // Stops the service now; the destructor then only deletes the directory.
  void Stop();

 private:
  void WaitUntilListening();

  ScratchDirectory dir_;  // first made, last removed
  std::filesystem::path root_, scratch_, log_, faults_, tokens_, output_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// The build's certificate directory, "<build>/certs".
std::filesystem::path CertificateDirectory();

}  // namespace kumulo_test
