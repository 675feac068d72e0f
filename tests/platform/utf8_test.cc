#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Appending keeps what the text held and places each sequence after it, whether the wide text is
// all ASCII, turns to longer sequences part way or holds what has no UTF-8 form.
TEST(AppendWideAsUtf8, AppendsAfterWhatTheTextHolds) {
  const struct {
    std::wstring wide;
    std::string utf8;
  } cases[] = {
      {L"", ""},
      {L"plain", "plain"},
      {L"caf\u00e9 \u20ac \U0001F600", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {L"a\xDC80\x110000z", "a\xEF\xBF\xBD\xEF\xBF\xBDz"},  // a surrogate, beyond Unicode
  };
  for (const auto& c : cases) {
    std::string out = "x\xC3\xA9\n";
    platform::AppendWideAsUtf8(c.wide, out);
    EXPECT_EQ(out, "x\xC3\xA9\n" + c.utf8);
  }
}

}  // namespace
