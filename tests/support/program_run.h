// Runs of the built program for end-to-end tests against the local service: the test build of
// kumulodiff that takes its port from the environment (tests/end_to_end/test_programs/), so
// that each run reaches the service of its own test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/service_fixture.h"

namespace kumulo_test {

// What one run of the program left behind.
struct ProgramRun {
  int exit_code = -1;  // as the shell sees it (0 to 255); -1 when killed or still running
  std::string out;     // standard output
  std::string err;     // standard error
};

// Runs the program with `args` (after the program's name) in `directory`, connecting to `port`,
// with `input` on standard input and the test's environment. A run still going after a minute is
// killed.
ProgramRun RunKumulodiff(const std::vector<std::string>& args,
                         const std::filesystem::path& directory, int port,
                         const std::string& input = "");

// Saves in `directory` the token file of a user who signed in before, holding `token` (by
// default the one that every LocalService accepts), so that runs there skip the sign-in.
void SaveToken(const std::filesystem::path& directory, const std::string& token = kAccessToken);

// A test with the local service running and a working directory that holds a token the service
// accepts.
class KumulodiffTest : public testing::Test {
 protected:
  KumulodiffTest();

  // Runs kumulodiff in cwd() against the service.
  ProgramRun Run(const std::vector<std::string>& args, const std::string& input = "") const {
    return RunKumulodiff(args, cwd_, service.port(), input);
  }
  const std::filesystem::path& cwd() const { return cwd_; }

  LocalService service;

 private:
  std::filesystem::path cwd_;
};

}  // namespace kumulo_test
