#include "diff/report/console.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The bytes that reached the file, past the stream's own buffer.
off_t SizeOf(std::FILE* file) {
  std::fflush(file);
  struct stat status;
  fstat(fileno(file), &status);
  return status.st_size;
}

// Standard error on a file: the lines wait until a block is full or FlushErr, then the same bytes
// arrive; what is still held goes out when the console does.
TEST(Console, StandardErrorThatIsNotATerminalIsWrittenInBlocks) {
  std::FILE* file = std::tmpfile();
  std::string expected;
  {
    Console console(stdout, file);
    for (int i = 0; i < 1000; ++i) {
      const std::string line = std::to_string(i) + "/1000 hash check:f\n";
      console.WriteErr(line);
      expected += line;
    }
    EXPECT_EQ(SizeOf(file), 0);
    console.FlushErr();
    EXPECT_EQ(SizeOf(file), static_cast<off_t>(expected.size()));
    console.WriteErr("last\n");
  }
  expected += "last\n";
  std::string written(SizeOf(file), '\0');
  std::rewind(file);
  ASSERT_EQ(std::fread(written.data(), 1, written.size(), file), written.size());
  EXPECT_TRUE(written == expected);
  std::fclose(file);
}

// Chatter is dropped in a quiet run, errors and warnings never; the progress line is drawn only
// on a terminal, not in a quiet run, erased before the next line and drawn again below it.
TEST(Console, QuietDropsChatterAndProgressNeedsATerminal) {
  const struct {
    bool terminal, quiet;
    const char* err;
    bool progress;
  } cases[] = {
      {false, false, "target *\nretry...\n", false},
      {true, false,
       "target *\n\r1/2 files\x1b[K\r\x1b[Kretry...\n\r1/2 files\x1b[K\r2/2 files\x1b[K\r\x1b[K",
       true},
      {false, true, "retry...\n", false},
      {true, true, "retry...\n", false},
  };
  for (const auto& c : cases) {
    std::FILE* file = std::tmpfile();
    {
      Console console(stdout, file, c.terminal);
      console.SetQuiet(c.quiet);
      console.WriteChatter("target *\n");
      console.ShowProgress("1/2 files");
      console.WriteErr("retry...\n");
      console.ShowProgress("2/2 files");  // erased when the console ends
      EXPECT_EQ(console.ShowsProgress(), c.progress) << c.terminal << c.quiet;
    }
    std::string written(SizeOf(file), '\0');
    std::rewind(file);
    ASSERT_EQ(std::fread(written.data(), 1, written.size(), file), written.size());
    EXPECT_EQ(written, c.err) << c.terminal << c.quiet;
    std::fclose(file);
  }
}

}  // namespace
