#include "diff/remote/view_table.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

namespace {

// Keeps the bytes of each key added, as a path map's arena does, and counts them.
struct Keeper {
  std::deque<std::string> kept;
  std::string_view operator()(std::string_view key) { return kept.emplace_back(key); }
};

// The table grows through many layouts while it fills, and after a reserve; every key keeps its
// latest value, a missing one is not found and is not added, and a key is kept only once.
TEST(ViewTable, EveryKeyReadsItsLatestValueThroughEveryGrowth) {
  for (const std::size_t reserved : {0, 50000}) {
    SCOPED_TRACE(reserved);
    ViewTable table;
    Keeper keep;
    table.reserve(reserved);
    std::deque<std::string> values;
    for (int i = 0; i < 50000; ++i) {
      table.Assign("k" + std::to_string(i), keep) = values.emplace_back("v" + std::to_string(i));
    }
    table.Assign("", keep) = "root";
    table.Assign("k7", keep) = "newer";
    EXPECT_EQ(table.size(), 50001u);
    EXPECT_EQ(keep.kept.size(), 50001u);
    for (int i = 0; i < 50000; i += 7) {
      const std::string_view* value = table.Find("k" + std::to_string(i));
      ASSERT_NE(value, nullptr) << i;
      EXPECT_EQ(*value, i == 7 ? "newer" : "v" + std::to_string(i));
    }
    EXPECT_EQ(*table.Find(""), "root");
    for (const std::string missing : {"k50000", "k", "K1", "k1 "}) {
      EXPECT_EQ(table.Find(missing), nullptr) << missing;
    }
    EXPECT_EQ(table.size(), 50001u);
    table.clear();
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(table.Find("k1"), nullptr);
  }
}

TEST(ViewTable, AnEmptyTableFindsNothing) {
  const ViewTable table;
  EXPECT_EQ(table.Find(""), nullptr);
  EXPECT_EQ(table.Find("a"), nullptr);
}

}  // namespace
