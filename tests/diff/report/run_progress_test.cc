#include "diff/report/run_progress.h"

#include <gtest/gtest.h>

#include "api/client.h"
#include "tests/support/test_run.h"

namespace {

TEST(ProgressText, ShowsFilesBytesRateTimeLeftAndNameWithinTheWidth) {
  const struct {
    ProgressFigures figures;
    std::size_t columns;
    const char* text;
  } cases[] = {
      {{1, 4, 1 << 20, 4 << 20, 2000, L"docs\\a.txt"}, 0,
       "1/4 files  1.0 MiB/4.0 MiB  512.0 KiB/s  ETA 0:00:06  docs\\a.txt"},
      {{0, 2, 0, 3 << 10, 0, L"a"}, 0, "0/2 files  0 B/3.0 KiB  -- /s  ETA --  a"},
      {{3, 3, 500, 500, 1000, L""}, 0, "3/3 files  500 B/500 B  500 B/s  ETA 0:00:00  "},
      // Bytes of a file that grew since it was listed: nothing left, not a negative time.
      {{0, 1, 200, 100, 1000, L"g"}, 0, "0/1 files  200 B/100 B  200 B/s  ETA 0:00:00  g"},
      {{0, 1, 0, 1, 0, L"x"}, 10, "0/1 files"},
      {{5, 5, 0, 0, 0, L"caf\u00e9"}, 0, "5/5 files  0 B/0 B  -- /s  ETA --  caf\xc3\xa9"},
      {{0, 0, 1, 1, 3600000, L"x"}, 0, "0/0 files  1 B/1 B  0 B/s  ETA 0:00:00  x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WideChartoUTF8(ProgressText(c.figures, c.columns)), c.text) << c.text;
  }
}

// Through a console that takes its standard error for a terminal, with a clock of the test's.
TEST(RunProgress, CountsPlannedFilesAndRedrawsAtMostTenTimesASecond) {
  kumulo_test::TestRun test(kumulo_test::TestRun::QuickSettings(), nullptr, true);
  std::uint64_t now = 1000;
  RunProgress progress(test.run.console, [&] { return now; });
  Entry a, b;
  a.listname = L"a.txt";
  a.size = 1000;
  b.listname = L"sub\\b.txt";
  b.size = 3000;
  progress.Plan({&a, &b});
  progress.Begin(a);  // drawn: the first
  now += 50;
  progress.Read(500);  // not drawn: too soon
  now += 50;
  progress.End();  // drawn
  now += 100;
  progress.Begin(b);
  const std::string err = test.Err();
  EXPECT_EQ(err,
            "\r0/2 files  0 B/3.9 KiB  -- /s  ETA --  a.txt\x1b[K"
            "\r1/2 files  1000 B/3.9 KiB  9.8 KiB/s  ETA 0:00:00  a.txt\x1b[K"
            "\r1/2 files  1000 B/3.9 KiB  4.9 KiB/s  ETA 0:00:00  sub\\b.txt\x1b[K");
}

}  // namespace
