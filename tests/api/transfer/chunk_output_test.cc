#include "api/transfer/chunk_output.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<char> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Chunks land at their offsets; once one completes the prefix further, the put position is the
// prefix's end, where a stream that takes its content in order goes on.
TEST(ChunkOutput, ASeekableStreamIsLeftAtTheEndOfTheGaplessPrefix) {
  std::stringstream out(std::string(12, '.'));  // room to seek into
  ChunkOutput output(out);
  std::vector<char> second = Bytes("efgh"), third = Bytes("ijkl"), first = Bytes("abcd");
  ASSERT_TRUE(output.Put(4, second));
  ASSERT_TRUE(output.Put(8, third));
  EXPECT_EQ(out.tellp(), 12);
  ASSERT_TRUE(output.Put(0, first));
  EXPECT_EQ(out.tellp(), 12);
  EXPECT_EQ(out.str(), "abcdefghijkl");
}

}  // namespace
