#include "diff/report/console.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

off_t SizeOf(std::FILE* file) {
  struct stat status;
  fstat(fileno(file), &status);
  return status.st_size;
}

// Standard error on a file: the lines wait until a block is full or FlushErr, then the same bytes
// arrive.
TEST(ConsoleDeathTest, StandardErrorThatIsNotATerminalIsWrittenInBlocks) {
  const auto write_lines = [] {
    std::FILE* file = std::tmpfile();
    dup2(fileno(file), STDERR_FILENO);
    WriteErrInBlocks();
    std::string expected;
    for (int i = 0; i < 1000; ++i) {
      const std::string line = std::to_string(i) + "/1000 hash check:f\n";
      WriteErr(line);
      expected += line;
    }
    const bool held = SizeOf(file) == 0;
    FlushErr();
    std::string written(SizeOf(file), '\0');
    std::rewind(file);
    const bool same = std::fread(written.data(), 1, written.size(), file) == written.size() &&
                      written == expected;
    std::_Exit(held && same ? 0 : 1);
  };
  EXPECT_EXIT(write_lines(), testing::ExitedWithCode(0), "");
}

}  // namespace
