// Runs the local service on the build's port for the length of a test, with an account root, a
// request log and a fault plan of its own under a fresh temporary directory.
//
// Tests that use it must hold the ctest resource lock "service_port": the port is fixed by the
// build, so two services cannot run at once.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kumulo_test {

class LocalService {
 public:
  // Starts the service with the certificate and key "<build>/certs/<certificate>.pem/.key" and
  // returns once it reports that it listens. Throws std::runtime_error when it does not start
  // within 30 seconds; the error carries the service's output.
  explicit LocalService(const std::string& certificate = "server");
  // Stops the service (SIGTERM, then SIGKILL after 10 seconds) and deletes the directory.
  ~LocalService();
  LocalService(const LocalService&) = delete;
  LocalService& operator=(const LocalService&) = delete;

  // The account's files live here; tests put what the service should serve under it.
  const std::filesystem::path& root() const { return root_; }
  // A scratch directory of the test's own, deleted with the service.
  const std::filesystem::path& scratch() const { return scratch_; }

  // Replaces the fault plan with `json`; the service reads it again before the next request.
  void SetFaults(const std::string& json);
  // The request log, one JSON object per line, in the order the requests arrived.
  std::vector<std::string> LogLines() const;
  // Everything the service wrote to its standard output and error so far.
  std::string Output() const;

  // Stops the service now; the destructor then only deletes the directory.
  void Stop();

 private:
  void WaitUntilListening();

  std::filesystem::path dir_, root_, scratch_, log_, faults_, output_;
  pid_t pid_ = -1;
};

// The build's certificate directory, "<build>/certs".
std::filesystem::path CertificateDirectory();

}  // namespace kumulo_test
