#include "platform/local_name.h"

#include <gtest/gtest.h>

namespace {

TEST(LocalName, EveryByteThatIsNotUtf8KeepsACodePointOfItsOwn) {
  const struct {
    std::string bytes;
    std::wstring wide;
  } cases[] = {
      {"plain.txt", L"plain.txt"},
      {"\xC3\xA4\xE2\x80\xA8\xF0\x9F\x98\x80", L"\u00E4\u2028\U0001F600"},
      {"a\xFF", L"a\xDCFF"},
      {"a\xFE", L"a\xDCFE"},
      {"\xE2\x82", L"\xDCE2\xDC82"},            // a sequence cut short: each byte on its own
      {"\xED\xA0\x80", L"\xDCED\xDCA0\xDC80"},  // an encoded surrogate is not UTF-8
      {"\xC0\xAF", L"\xDCC0\xDCAF"},            // an overlong "/"
      {"x\x80y", L"x\xDC80y"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::LocalNameToWide(c.bytes), c.wide) << c.bytes;
    EXPECT_EQ(platform::WideToLocalName(c.wide), c.bytes) << c.bytes;
  }
}

}  // namespace
