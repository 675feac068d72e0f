/*
 * Runs bodies that return or throw through RunWithLastResort: a returned code passes through with
 * nothing written, while an escaping exception of any type gives 255 and one line on standard
 * error.
 */
#include "diff/cli/last_resort.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

TEST(RunWithLastResort, EscapingExceptionBecomesOneLineAndExitCode255) {
  const struct {
    std::function<int()> body;
    int code;
    // Carriage return and line feed each become a space.
    std::string err;
  } cases[] = {
      {[] { return 12; }, 12, ""},
      {[]() -> int { throw std::runtime_error("disk\r\non fire"); }, 255,
       "unexpected error: disk  on fire\n"},
      {[]() -> int { throw std::bad_alloc(); }, 255, "unexpected error: std::bad_alloc\n"},
      {[]() -> int { throw 7; }, 255, "unexpected error: unknown exception\n"},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunWithLastResort(c.body), c.code);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
  }
}

}  // namespace
