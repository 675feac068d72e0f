// End-to-end tests of KumuloDiff: the built program, run in a working directory that holds a
// saved token, against the local service. A case runs the program with Run(args) and reads its
// exit code, standard output and standard error, and the service's request log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/one_shot_digest.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_tree.h"

namespace {

using kumulo_test::KumulodiffTest;
using kumulo_test::ProgramRun;

constexpr char kProfile[] = "/v1/user/profile?access_token=test%2Ftoken%2Bfor%3Dclients";

TEST_F(KumulodiffTest, SavedTokenIsCheckedOnceAndTheModeRuns) {
  TempTree tree;
  tree.File("a.txt", "hello\n");
  const ProgramRun run = Run({"local", tree.DiskPath(), "/hash", "md5,ripemd160"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "a.txt\nMD5:" + OneShotDigest("MD5", "hello\n") +
                         "\nRIPEMD160:" + OneShotDigest("RIPEMD160", "hello\n") + "\n\n");
  EXPECT_EQ(run.err.find("/v1/oauth2/authenticate"), std::string::npos) << run.err;
  const auto requests = service.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, kProfile);
  EXPECT_EQ(requests[0].status, 200);
}

// The run destroys its API object when it ends, and a token file that it only read stays as it
// was: a rewrite would bring a new salt and owner-only permissions.
TEST_F(KumulodiffTest, ARunWithTheSavedTokenLeavesTheTokenFileAsItWas) {
  const std::filesystem::path token = cwd() / "token";
  std::filesystem::permissions(token, std::filesystem::perms::group_read,
                               std::filesystem::perm_options::add);
  const auto bytes = [&] {
    std::ifstream in(token, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  const std::string before = bytes();
  const std::filesystem::perms mode = std::filesystem::status(token).permissions();
  const ProgramRun run = Run({"local", cwd().string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(bytes(), before);
  EXPECT_EQ(std::filesystem::status(token).permissions(), mode);
}

TEST_F(KumulodiffTest, RejectedTokenAndCancelledSignInEndTheRunWith255) {
  kumulo_test::SaveToken(cwd(), "stale-token");
  const ProgramRun run = Run({"local", cwd().string()}, "\n");
  EXPECT_EQ(run.exit_code, 255);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(run.err.ends_with("KumuloAPI initialize error\n")) << run.err;
  const auto requests = service.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].status, 401);
}

}  // namespace
