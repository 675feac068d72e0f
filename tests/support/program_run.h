// Runs of the built kumulodiff for end-to-end tests of the program against the local service.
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

// Runs the built kumulodiff with `args` (after the program's name) in `directory`, with `input`
// on standard input and the test's environment. A run still going after a minute is killed.
ProgramRun RunKumulodiff(const std::vector<std::string>& args,
                         const std::filesystem::path& directory, const std::string& input = "");

// Saves in `directory` the token file of a user who signed in before, holding `token` (by
// default the one that every LocalService accepts), so that runs there skip the sign-in.
void SaveToken(const std::filesystem::path& directory, const std::string& token = kAccessToken);

// A test with the local service running and a working directory that holds a token the service
// accepts. Tests that use it hold the ctest resource lock "service_port".
class KumulodiffTest : public testing::Test {
 protected:
  KumulodiffTest();

  // Runs kumulodiff in cwd().
  ProgramRun Run(const std::vector<std::string>& args, const std::string& input = "") const {
    return RunKumulodiff(args, cwd_, input);
  }
  const std::filesystem::path& cwd() const { return cwd_; }

  LocalService service;

 private:
  std::filesystem::path cwd_;
};

}  // namespace kumulo_test
