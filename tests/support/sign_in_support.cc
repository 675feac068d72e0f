/*
 * Swaps process-wide state for the length of a test, namely the console streams and the working
 * directory, and signs in to a local service by running a Python script as a child process.
 * BrowserAnswer puts the code that ObtainCode reads from that child into an address line, which
 * ConsoleCapture can feed to std::cin. CountRequests looks at the service's log instead.
 */
#include "tests/support/sign_in_support.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <stdexcept>

namespace kumulo_test {

// The string streams are declared before the saved pointers, so they exist when their buffers are
// swapped in.
ConsoleCapture::ConsoleCapture(const std::string& input)
    : in_(input),
      saved_in_(std::cin.rdbuf(in_.rdbuf())),
      saved_out_(std::cout.rdbuf(out_.rdbuf())),
      saved_err_(std::cerr.rdbuf(err_.rdbuf())) {}

ConsoleCapture::~ConsoleCapture() {
  std::cin.rdbuf(saved_in_);
  std::cout.rdbuf(saved_out_);
  std::cerr.rdbuf(saved_err_);
  std::cin.clear();
}

WorkingDirectory::WorkingDirectory(const std::filesystem::path& dir)
    : saved_(std::filesystem::current_path()) {
  // If this throws, the destructor does not run and the old directory is still current.
  std::filesystem::current_path(dir);
}

WorkingDirectory::~WorkingDirectory() { std::filesystem::current_path(saved_); }

std::string ObtainCode(const LocalService& service) {
  // The service's browser walk prints the code on a line of its own.
  const std::filesystem::path script =
      std::filesystem::path(KUMULO_SERVICE_SCRIPT).parent_path() / "signin.py";
  const std::string command = std::string(KUMULO_PYTHON) + " " + script.string() +
                              " --url https://localhost:" + std::to_string(service.port()) +
                              " --cafile " +
                              (CertificateDirectory() / "ca.pem").string() +
                              " --settings " KUMULO_SETTINGS_FILE;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) throw std::runtime_error("cannot run " + command);
  std::string output;
  char chunk[256];
  // Reads to the end of the output before pclose waits, so a full pipe cannot block the child.
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
    output.append(chunk, got);
  if (pclose(pipe) != 0) throw std::runtime_error("the sign-in walk failed: " + command);
  while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
  return output;
}

// The redirect address is the build's, whatever port the service listens on: the program takes
// the code from it and never connects there.
std::string BrowserAnswer(const LocalService& service) {
  return "https://localhost:" KUMULO_API_PORT "/v1/oauth2/accessing?authorization_code=" +
         ObtainCode(service) + "\n";
}

// An empty prefix counts every request.
int CountRequests(const LocalService& service, const std::string& prefix) {
  int count = 0;
  for (const LoggedRequest& request : service.Requests())
    if (request.target.starts_with(prefix)) ++count;
  return count;
}

}  // namespace kumulo_test
