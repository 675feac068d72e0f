/*
 * Checks, without any connection, the functions that take a response head and its chunk-size lines
 * apart, and the one that joins query parameters onto a request target. The parsing tests run
 * tables of input and expected result through one loop and stream part of the input into the
 * failure message to identify the row. Together they follow a reply from its status line over
 * single header lines to the body's announced length and framing.
 */
#include "api/http/http_framing.h"

#include <gtest/gtest.h>

#include "api/http/request_target.h"

namespace {

// The rows fit fields taken by position: the code at offsets 9 to 11, the reason from offset 13
// on. So "HTTP/1.1 200\r\n" loses its CR as if it were the separator and leaves "\n" as the
// reason, while a line of 12 characters is refused and changes nothing.
TEST(ParseStatusLine, TakesCodeAndReasonOrKeepsTheOldCode) {
  const struct {
    std::string line;
    bool parsed;
    std::int32_t status;  // starting from 7
    std::string reason;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\n", true, 200, "OK\r\n"},
      {"HTTP/1.1 404 Not Found\r\n", true, 404, "Not Found\r\n"},
      {"HTTP/1.1 206 \r\n", true, 206, "\r\n"},
      {"HTTP/1.1 2x0 Odd\r\n", true, 7, "Odd\r\n"},  // not a number: the old code stays
      {"HTTP/1.1 200\r\n", true, 200, "\n"},
      {"HTTP/1.1 20\r\n", true, 7, ""},  // 13 characters: a status line, without a code
      {"HTTP/1.1 2\r\n", false, 7, "unchanged"},
      {"", false, 7, "unchanged"},
  };
  for (const auto& c : cases) {
    // No input spells 7 or "unchanged", so an output that was left alone can be told from one that
    // was written.
    std::int32_t status = 7;
    std::string reason = "unchanged";
    EXPECT_EQ(ParseStatusLine(c.line, status, reason), c.parsed) << c.line;
    EXPECT_EQ(status, c.status) << c.line;
    EXPECT_EQ(reason, c.reason) << c.line;
  }
}

// The first colon splits the line, and later ones stay in the value. Blanks before the value and
// the line end are dropped, but a blank after the value stays: "X-Wide:  \tv \r\n" gives "v ".
TEST(SplitHeaderLine, NameBeforeColonValueWithoutBlanksAndLineEnd) {
  const struct {
    std::string line, name, value;
  } cases[] = {
      {"Content-Type: text/plain\r\n", "Content-Type", "text/plain"},
      {"Location: https://h/x?a=b:c\r\n", "Location", "https://h/x?a=b:c"},
      {"X-Empty:\r\n", "X-Empty", ""},
      {"X-Tight:v\r\n", "X-Tight", "v"},
      {"X-Wide:  \tv \r\n", "X-Wide", "v "},
      {"no colon here\r\n", "no colon here", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SplitHeaderLine(c.line), std::make_pair(c.name, c.value)) << c.line;
  }
}

TEST(AnnouncedLength, FirstContentLengthInAnyCaseByLeadingDigits) {
  using Headers = std::multimap<std::string, std::string>;
  // Equal keys keep their insertion order in a multimap, which makes "5" the first of the two
  // lengths in the repeated row.
  const struct {
    Headers headers;
    std::int64_t length;
  } cases[] = {
      {{{"Content-Length", "10"}}, 10},
      {{{"content-length", "10"}}, 10},
      {{{"CONTENT-LENGTH", "0"}}, 0},
      {{{"Content-Length", "12abc"}}, 12},
      {{{"Content-Length", "5"}, {"Content-Length", "6"}}, 5},
      {{{"Content-Length", "9223372036854775807"}}, 9223372036854775807},
      {{{"Content-Length", "9223372036854775808"}}, -1},  // does not fit: no length at all
      {{{"Content-Length", "99999999999999999999999"}}, -1},
      {{{"Content-Length", "-5"}}, -1},
      {{{"Content-Length", "+5"}}, -1},
      {{{"Content-Length", ""}}, -1},
      {{{"Content-Lengthy", "5"}}, -1},
      {{{"Content-Type", "text/plain"}}, -1},
  };
  for (const auto& c : cases) {
    // The message reads the first header, so each row needs at least one: begin() of an empty map
    // must not be dereferenced.
    EXPECT_EQ(AnnouncedLength(c.headers), c.length) << c.headers.begin()->second;
  }
}

// The status decides first: 204 has no body even with a gzip coding. Then a Transfer-Encoding
// decides, and only without one does a usable Content-Length count, so the length "x" falls
// through to reading up to the end of the stream.
TEST(FramingOf, TransferCodingOutranksLengthAndMustBeChunkedAlone) {
  using Headers = std::multimap<std::string, std::string>;
  const struct {
    std::int32_t status;
    Headers headers;
    BodyFraming framing;
  } cases[] = {
      {200, {{"Content-Length", "5"}}, BodyFraming::length},
      {200, {}, BodyFraming::end_of_stream},
      {200, {{"Content-Length", "x"}}, BodyFraming::end_of_stream},
      {204, {{"Transfer-Encoding", "gzip"}}, BodyFraming::none},
      {304, {{"Content-Length", "5"}}, BodyFraming::none},
      {101, {}, BodyFraming::none},
      {200, {{"Transfer-Encoding", "chunked"}, {"Content-Length", "5"}}, BodyFraming::chunked},
      {200, {{"transfer-encoding", " CHUNKED\t"}}, BodyFraming::chunked},
      {200, {{"Transfer-Encoding", ", chunked ,"}}, BodyFraming::chunked},
      {200, {{"Transfer-Encoding", "gzip"}}, BodyFraming::unsupported},
      {200, {{"Transfer-Encoding", "gzip, chunked"}}, BodyFraming::unsupported},
      {200,
       {{"Transfer-Encoding", "chunked"}, {"Transfer-Encoding", "chunked"}},
       BodyFraming::unsupported},
      {200, {{"Transfer-Encoding", ""}}, BodyFraming::unsupported},
      {200, {{"Transfer-Encoding", "chunkedx"}}, BodyFraming::unsupported},
  };
  for (const auto& c : cases) {
    // One row has no headers at all, so the message must not look at begin() unconditionally.
    const std::string what = c.headers.empty() ? "" : c.headers.begin()->second;
    EXPECT_EQ(FramingOf(c.status, c.headers), c.framing) << c.status << " " << what;
  }
}

TEST(ChunkSize, HexadecimalDigitsThenAnExtensionOrNothing) {
  const struct {
    std::string line;
    // An empty optional marks a refused line, which keeps it apart from 0, a valid size. The
    // largest size taken is 0x7fffffffffffffff, the maximum of a signed 64-bit integer; one more
    // is refused.
    std::optional<std::uint64_t> size;
  } cases[] = {
      {"0\r\n", 0},
      {"1a\r\n", 26},
      {"FF\n", 255},
      {"000010\r\n", 16},
      {"5;name=value\r\n", 5},
      {"5 \t; name\r\n", 5},
      {"5 \r\n", 5},
      {"7fffffffffffffff\r\n", 0x7fffffffffffffff},
      {"8000000000000000\r\n", std::nullopt},
      {"\r\n", std::nullopt},
      {";ext\r\n", std::nullopt},
      {"0x5\r\n", std::nullopt},
      {"-5\r\n", std::nullopt},
      {"5 6\r\n", std::nullopt},
      {"g\r\n", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ChunkSize(c.line), c.size) << c.line;
}

TEST(TargetWithQuery, JoinsWithQuestionMarkOrAmpersand) {
  // The map sorts by key, so a precedes b in the query although b is written first.
  const std::map<std::string, std::string> params{{"b", "2"}, {"a", "x y"}};
  EXPECT_EQ(TargetWithQuery("/v1/f", params), "/v1/f?a=x+y&b=2");
  EXPECT_EQ(TargetWithQuery("/v1/f?z=1", params), "/v1/f?z=1&a=x+y&b=2");
  EXPECT_EQ(TargetWithQuery("/v1/f", {}), "/v1/f");
}

}  // namespace
