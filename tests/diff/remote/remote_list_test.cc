// The list mode's exit codes when the remote search cannot be made.
#include "diff/remote/remote_list.h"

#include <gtest/gtest.h>

#include "tests/diff/remote/remote_account.h"

namespace {

class RemoteListTest : public RemoteAccount {};

TEST_F(RemoteListTest, AListingThatFailsForGoodListsNothingAndEndsWithExitCode2) {
  service->SetFaults(R"([{"match": {"path_prefix": "/v1/folders/"}, "count": 4, "status": 503}])");
  param::paramdata param;
  param.mode = param::list;
  param.remote.target = L"/docs/";
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int exit_code = listKumulo(*api, param);
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(exit_code, 2);
  EXPECT_EQ(out, "");
  EXPECT_NE(err.find("retry...\nListFolder failed\n"), std::string::npos) << err;
  EXPECT_TRUE(err.ends_with("\ncannot list remote folder \\\n")) << err;
}

}  // namespace
