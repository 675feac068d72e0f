// Helpers of the tests that sign in against the local service: the console streams, the working
// directory (where the token file lives) and the service's own browser walk.
#pragma once

#include <filesystem>
#include <sstream>
#include <string>

#include "tests/support/service_fixture.h"

namespace kumulo_test {

// Feeds std::cin from `input` and captures std::cout and std::cerr while it lives.
class ConsoleCapture {
 public:
  explicit ConsoleCapture(const std::string& input);
  ~ConsoleCapture();
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;

  std::string Out() const { return out_.str(); }
  std::string Err() const { return err_.str(); }

 private:
  std::istringstream in_;
  std::ostringstream out_, err_;
  std::streambuf *saved_in_, *saved_out_, *saved_err_;
};

// Makes `dir` the working directory while it lives.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::filesystem::path& dir);
  ~WorkingDirectory();
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

 private:
  std::filesystem::path saved_;
};

// Signs in through the pages of `service` as a browser does and returns the authorization code.
std::string ObtainCode(const LocalService& service);
// The address the browser ends on after signing in at `service`, with a fresh code, and a line
// end.
std::string BrowserAnswer(const LocalService& service);
// How many logged requests have a target that starts with `prefix`.
int CountRequests(const LocalService& service, const std::string& prefix);

}  // namespace kumulo_test
