/*
 * Checks a map from path texts to path texts, with narrow keys and wide values or the reverse.
 * Wide text is packed into bytes and unpacked again, and the first test pins that this loses
 * nothing and keeps different texts apart. The other tests go through the map itself: looking up
 * an absent key reads as empty text and adds no entry, and a later assignment replaces the earlier
 * value under that key alone.
 */
#include "diff/remote/path_map.h"

#include <gtest/gtest.h>

namespace {

TEST(PathMap, PackedWideTextComesBackUnchangedAndTellsTextsApart) {
  // The last three texts are not valid Unicode: a lone high surrogate between letters, a lone low
  // surrogate, and a value far above U+10FFFF followed by a NUL. They must survive packing too, or
  // two odd names could end up as one key.
  const std::wstring texts[] = {L"",
                                L"\\docs\\a.txt",
                                L"\\caf\u00e9\\\u5199\u771f\\\U0001F600",
                                std::wstring{L'a', static_cast<wchar_t>(0xD800), L'b'},
                                std::wstring{static_cast<wchar_t>(0xDC80)},
                                std::wstring{static_cast<wchar_t>(0x7FFFFFFF), L'\0', L'x'}};
  std::vector<std::string> packed;
  for (const std::wstring& text : texts) {
    std::string bytes;
    path_map_detail::AppendPacked(bytes, text);
    EXPECT_EQ(path_map_detail::UnpackWide(bytes), text);
    packed.push_back(bytes);
  }
  EXPECT_EQ(packed[1], "\\docs\\a.txt");  // ASCII packs to itself
  // Compares each pair once, 15 pairs for the six texts.
  for (std::size_t i = 0; i < packed.size(); ++i) {
    for (std::size_t j = i + 1; j < packed.size(); ++j) EXPECT_NE(packed[i], packed[j]);
  }
}

TEST(PathMap, MissingKeysReadEmptyWithoutBeingAddedAndNewerValuesWin) {
  PathMap<std::wstring, std::string> map;
  EXPECT_EQ(map.Get(L"\\nowhere"), "");
  EXPECT_EQ(map.count(L"\\nowhere"), 0u);
  map.insert_or_assign(L"\\docs", "/x1");
  map.insert_or_assign(L"\\docs", "/x9");
  map.insert_or_assign(L"\\\U0001F600", "/y");
  EXPECT_EQ(map.Get(L"\\docs"), "/x9");
  EXPECT_EQ(map.Get(L"\\\U0001F600"), "/y");
  EXPECT_EQ(map.size(), 2u);
  map.clear();
  EXPECT_TRUE(map.empty());
  EXPECT_EQ(map.count(L"\\docs"), 0u);
}

TEST(PathMap, SharedValuesAreOneTextUntilTheValueChanges) {
  PathMap<std::string, std::wstring> map;
  map.insert_or_assign("/x1", L"\\docs");
  const std::shared_ptr<const std::wstring> first = map.Shared("/x1");
  EXPECT_EQ(*first, L"\\docs");
  EXPECT_EQ(map.Shared("/x1"), first);  // the same text, not a copy
  map.insert_or_assign("/x2", L"\\docs");
  EXPECT_EQ(*map.Shared("/x2"), L"\\docs");
  map.insert_or_assign("/x1", L"\\papers");
  EXPECT_EQ(*map.Shared("/x1"), L"\\papers");
  EXPECT_EQ(*first, L"\\docs");  // a text handed out never changes
  EXPECT_EQ(*map.Shared("/none"), L"");
  EXPECT_EQ(map.count("/none"), 0u);  // a lookup adds nothing
  map.clear();
  map.insert_or_assign("/x1", L"\\again");
  EXPECT_EQ(*map.Shared("/x1"), L"\\again");
}

TEST(PathMap, AValueAssignedUnderSeveralKeysReadsTheSameUnderEach) {
  PathMap<std::wstring, std::string> map;
  map.insert_or_assign(L"\\docs", "/x1");
  // Both spellings hold an equal value here; the later change of the first to "/x9" must not show
  // through under the second.
  map.insert_or_assign(L"\\docs\\", "/x1");
  map.insert_or_assign(L"\\other", "");
  map.insert_or_assign(L"\\other\\", "");
  map.insert_or_assign(L"\\docs", "/x9");
  EXPECT_EQ(map.Get(L"\\docs"), "/x9");
  EXPECT_EQ(map.Get(L"\\docs\\"), "/x1");
  EXPECT_EQ(map.Get(L"\\other\\"), "");
}

TEST(PathMap, TextsOfAnySizeAreKept) {
  PathMap<std::string, std::wstring> map;
  // A key of 3 MiB and a value of 524288 wide characters, put in after 3000 smaller entries, so
  // that one text far larger than its neighbours is stored among them.
  const std::string long_key(3 << 20, 'k');
  const std::wstring long_value(1 << 19, L'\u00e9');
  for (int i = 0; i < 3000; ++i) map.insert_or_assign(std::to_string(i), std::wstring(500, L'v'));
  map.insert_or_assign(long_key, long_value);
  map.insert_or_assign("", L"root");
  EXPECT_EQ(map.Get(long_key), long_value);
  EXPECT_EQ(map.Get("2999"), std::wstring(500, L'v'));
  EXPECT_EQ(map.Get(""), L"root");
}

}  // namespace
