/*
 * Checks how a JSON entry of a remote listing becomes an item, and how gouppath takes one level
 * off a path. Times arrive in milliseconds since 1970 and are kept as 100-nanosecond ticks since
 * 1601. The two gouppath overloads, for encoded and for display paths, follow different rules.
 */
#include "diff/remote/kumulo_file_item.h"

#include <gtest/gtest.h>

#include "tests/diff/remote/remote_maps.h"

namespace {

using Item = KumuloFileItem;

// One millisecond is 10,000 ticks, so the extra 1.5 of ctime become 15,000. The surrogate pair in
// the name joins into one character.
TEST(KumuloFileItem, ReadsEveryMemberOfTheEntry) {
  const Item item = ItemFromJson(
      R"({"name": "a\u00e9\ud83d\ude00.txt", "path": "/x1/y2", "id": "eDE=", "size": 1024,)"
      R"( "mtime": 1389744000000, "ctime": 1389744000001.5, "birth_time": 0.00005})");
  EXPECT_EQ(item.name, L"a\u00e9\U0001F600.txt");
  EXPECT_EQ(item.path, "/x1/y2");
  EXPECT_EQ(item.id, "eDE=");
  EXPECT_EQ(item.mount, MountPlace::outside);
  EXPECT_EQ(item.size, 1024);
  EXPECT_EQ(item.mtime, 130342176000000000u);  // 2014-01-15 00:00 UTC
  EXPECT_EQ(item.ctime, 130342176000015000u);
  EXPECT_EQ(item.btime, platform::kUnixEpoch);  // 0.5 ticks truncate to none
  EXPECT_FALSE(item.vagrant);
  EXPECT_EQ(item.namepath(), L"\\a\u00e9\U0001F600.txt");  // not named below a parent yet
}

// A value of the wrong type is not converted: the text "12" gives size 0, not 12.
TEST(KumuloFileItem, MissingOrMistypedMembersReadAsEmptyZeroAnd1970) {
  const Item item = ItemFromJson(R"({"name": "n", "path": 5, "size": "12", "mtime": "x"})");
  EXPECT_EQ(item.path, "");
  EXPECT_EQ(item.id, "");
  EXPECT_EQ(item.size, 0);
  EXPECT_EQ(item.mtime, platform::kUnixEpoch);
  EXPECT_EQ(item.ctime, platform::kUnixEpoch);
}

// A lone surrogate of a remote name stands apart from the escapes of local bytes (U+DC80 and up).
TEST(KumuloFileItem, LoneSurrogatesOfANameMoveBeyondUnicode) {
  // 0xDCE9 lies 0x4E9 above 0xD800, so it becomes 0x110000 + 0x4E9.
  const Item item = ItemFromJson(R"({"name": "caf\udce9\ud800x"})");
  EXPECT_EQ(item.name, (std::wstring{L'c', L'a', L'f', static_cast<wchar_t>(0x110000 + 0x4E9),
                                     static_cast<wchar_t>(0x110000), L'x'}));
  EXPECT_EQ(WideChartoUTF8(item.name), "caf\xEF\xBF\xBD\xEF\xBF\xBDx");
}

// Text without a slash comes back unchanged, unlike a display path.
TEST(KumuloFileItem, GoingUpAnEncodedPath) {
  const std::pair<std::string, std::string> cases[] = {
      {"/a1/b2/c3", "/a1/b2"}, {"/a1", ""}, {"/", ""}, {"abc", "abc"}, {"", ""}};
  for (const auto& [path, parent] : cases) EXPECT_EQ(Item::gouppath(path), parent) << path;
}

// The parent keeps its closing separator, and one separator at the end of the input is ignored.
TEST(KumuloFileItem, GoingUpADisplayPath) {
  const std::pair<std::wstring, std::wstring> cases[] = {
      {L"\\a\\b", L"\\a\\"}, {L"\\a\\b\\", L"\\a\\"}, {L"\\a", L"\\"},  {L"\\a\\", L"\\"},
      {L"\\\\a", L"\\\\"},   {L"\\\\a\\", L"\\\\"},   {L"\\", L""},     {L"abc", L""},
      {L"/a/b", L"/a/"},     {L"\\a/b/", L"\\a/"},    {L"\\\\", L"\\"}, {L"", L""}};
  for (const auto& [path, parent] : cases) {
    EXPECT_EQ(Item::gouppath(path), parent) << WideChartoUTF8(path);
  }
}

}  // namespace
