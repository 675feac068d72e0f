#include "api/text.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/local_name.h"

namespace {

TEST(TextConversion, EmptyMapsToEmpty) {
  EXPECT_EQ(WideChartoUTF8(L""), "");
  EXPECT_EQ(UTF8toWideChar(""), L"");
}

TEST(TextConversion, EncodesEveryLengthOfSequence) {
  EXPECT_EQ(WideChartoUTF8(L"a\u00e9\u20ac\U0001F600"), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  EXPECT_EQ(UTF8toWideChar("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), L"a\u00e9\u20ac\U0001F600");
}

TEST(TextConversion, IllFormedUtf8BecomesReplacementCharacters) {
  const struct {
    const char* utf8;
    const wchar_t* wide;
  } cases[] = {
      {"\x80", L"\uFFFD"},                                // lone continuation byte
      {"a\xC3", L"a\uFFFD"},                              // truncated at the end
      {"\xC3(", L"\uFFFD("},                              // bad continuation, next byte kept
      {"\xC0\xAF", L"\uFFFD\uFFFD"},                      // overlong form
      {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},            // encoded surrogate
      {"\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xE2\x82", L"\uFFFD"},                            // truncated three-byte sequence
      {"\xFF", L"\uFFFD"},
  };
  for (const auto& c : cases) EXPECT_EQ(UTF8toWideChar(c.utf8), c.wide) << c.utf8;
}

TEST(TextConversion, UnencodableCodePointsBecomeReplacementCharacters) {
  std::wstring text = L"x";
  text.push_back(static_cast<wchar_t>(0xD800));
  text.push_back(static_cast<wchar_t>(0x110000));
  text.push_back(static_cast<wchar_t>(-1));  // wchar_t is signed
  EXPECT_EQ(WideChartoUTF8(text), "x\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(TextConversion, RandomValidTextSurvivesARoundTrip) {
  std::mt19937 random(20261216);
  std::uniform_int_distribution<int> plane(0, 3);
  for (int round = 0; round < 200; ++round) {
    std::wstring text;
    for (int i = 0; i < 64; ++i) {
      static constexpr char32_t kLimits[] = {0x7F, 0x7FF, 0xFFFF, 0x10FFFF};
      char32_t c = std::uniform_int_distribution<char32_t>(0, kLimits[plane(random)])(random);
      if (c >= 0xD800 && c <= 0xDFFF) c -= 0x800;  // surrogates are not characters
      text.push_back(static_cast<wchar_t>(c));
    }
    ASSERT_EQ(UTF8toWideChar(WideChartoUTF8(text)), text);
  }
}

// The bytes of a local name that are not UTF-8 are kept as code points of their own, which have
// no UTF-8 form: written out, each is the replacement character.
TEST(TextConversion, EscapedBytesOfLocalNamesAreWrittenAsTheReplacementCharacter) {
  EXPECT_EQ(WideChartoUTF8(platform::LocalNameToWide("a\xFF\xFE")), "a\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
