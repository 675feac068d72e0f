/*
 * Checks the size and date filters together at both ends of their ranges and one step outside,
 * then with bounds of zero and with both filters left off.
 */
#include "diff/select/entry_filter.h"

#include <gtest/gtest.h>

namespace {

TEST(SizeAndDateFilter, BoundsAreInclusiveAndZeroIsOpen) {
  param::paramdata p;
  p.sizefilter = true;
  p.sizemin = 10;
  p.sizemax = 100;
  p.datefilter = true;
  p.datestart = 1000;
  p.dateend = 2000;
  const struct {
    std::int64_t size;
    FILETIME mtime;
    bool passes;
  } cases[] = {
      {10, 1000, true}, {100, 2000, true}, {9, 1500, false}, {101, 1500, false},
      {50, 999, false}, {50, 2001, false}, {0, 1500, false},  // a directory reports size 0
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PassesSizeAndDateFilter(p, c.size, c.mtime), c.passes) << c.size << " " << c.mtime;
  }
  // Size 0, refused above by the minimum of 10, now passes, and 999999 has only datestart 1000 to
  // meet.
  p.sizemin = 0;
  p.dateend = 0;
  EXPECT_TRUE(PassesSizeAndDateFilter(p, 0, 999999));
}

TEST(SizeAndDateFilter, FiltersThatAreOffPassEverything) {
  param::paramdata p;
  p.sizemin = 10;
  p.datestart = 1000;
  EXPECT_TRUE(PassesSizeAndDateFilter(p, 0, 0));
}

}  // namespace
