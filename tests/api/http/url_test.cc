/*
 * Checks how text is escaped for a query, how parameters become a query string, and how the
 * Set-Cookie headers of a response become one Cookie value. Both joining functions give their
 * pairs in sorted order, so the expected strings do not depend on how the input is arranged.
 */
#include "api/http/url.h"

#include <gtest/gtest.h>

namespace {

TEST(URLencode, KeepsUnreservedAndEscapesTheRest) {
  // The explicit length 3 keeps the zero byte; built from the literal alone, the string would end
  // after "a".
  const std::pair<std::string, std::string> cases[] = {
      {"a b", "a+b"},         {"a\tb", "a%09b"},
      {"\xC3\xA9", "%C3%A9"}, {"~user-name_1.txt", "~user-name_1.txt"},
      {"/", "%2F"},           {"=", "%3D"},
      {"&+%", "%26%2B%25"},   {std::string("a\0b", 3), "a%00b"},
  };
  for (const auto& [plain, encoded] : cases) EXPECT_EQ(URLencode(plain), encoded) << plain;
}

TEST(CreateQueryURI, JoinsEncodedPairsInNameOrder) {
  const std::map<std::string, std::string> data{{"b", "2"}, {"a", "x y"}};
  // The flag picks the first character: "?" opens a query and "&" continues one. Without
  // parameters neither is written.
  EXPECT_EQ(CreateQueryURI(data, false), "?a=x+y&b=2");
  EXPECT_EQ(CreateQueryURI(data, true), "&a=x+y&b=2");
  EXPECT_EQ(CreateQueryURI({}, false), "");
  EXPECT_EQ(CreateQueryURI({}, true), "");
}

TEST(MakeCookie, KeepsCookiePairsSortedByNameWithoutAttributes) {
  const std::multimap<std::string, std::string> headers{
      {"Set-Cookie", "sid=abc; expires=Wed, 21 Oct 2026 07:28:00 GMT; Max-Age=60; Path=/"},
      {"Content-Type", "text/html"},
      {"Set-Cookie", "csrftoken=xyz; Path=/"},
  };
  EXPECT_EQ(MakeCookie(headers), "csrftoken=xyz; sid=abc");
}

TEST(MakeCookie, EdgeCases) {
  // Names are compared by bytes, so "Expires" sorts before "a" because upper-case letters come
  // first. A value may hold an equals sign, as the first one splits the pair: "k=v=w" is k with
  // the value "v=w".
  const struct {
    std::multimap<std::string, std::string> headers;
    std::string cookie;
  } cases[] = {
      {{{"Content-Type", "text/html"}}, ""},
      {{{"Set-Cookie", "k=v=w"}}, "k=v=w"},
      {{{"Set-Cookie", "a=1; Secure; HttpOnly"}}, "a=1"},      // flags carry no cookie
      {{{"Set-Cookie", "a=1; Expires=x"}}, "Expires=x; a=1"},  // only "expires" is dropped
      {{{"Set-Cookie", "b=2"}, {"Set-Cookie", "a=1"}, {"Set-Cookie", "b=3"}}, "a=1; b=2; b=3"},
      {{{"set-cookie", "a=1"}}, ""},  // header names are exact
      {{{"Set-Cookie", "a=1;b=2"}}, "a=1; b=2"},
  };
  for (const auto& c : cases) EXPECT_EQ(MakeCookie(c.headers), c.cookie);
}

}  // namespace
