// The response reader fed from memory, as the connection feeds it: framing, chunks, bounds and
// broken replies, each read whole and split into the smallest pieces.
#include "api/http/response_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "api/http/http_lines.h"

namespace {

// Placed behind a complete response, it shows that the reader stops at the end of its own body and
// takes nothing from the next one.
const std::string kNext = "HTTP/1.1 200 OK\r\n";  // the start of a response that follows

// Each header in `headers` must bring its own CR LF; the one added here is the blank line that
// ends the head.
std::string Head(const std::string& headers) { return "HTTP/1.1 200 OK\r\n" + headers + "\r\n"; }

std::string Body(const HttpsClient::response_data& response) {
  return std::string(response.body.begin(), response.body.end());
}

std::string Repeat(std::size_t count, char c) { return std::string(count, c); }

// `count` header lines of `line_bytes` bytes each, line ends included.
std::string Padding(std::size_t count, std::size_t line_bytes) {
  std::string lines;
  // The name, colon and blank take 7 bytes and CR LF takes 2, hence the 9. `line_bytes` must be at
  // least 9, or the unsigned subtraction wraps to a huge count.
  for (std::size_t i = 0; i < count; ++i) lines += "X-Pad: " + Repeat(line_bytes - 9, 'p') + "\r\n";
  return lines;
}

// One reply and what reading it must give. For an incomplete reply, `body` and `rest` are not
// compared.
struct Case {
  const char* what;
  std::string input;
  ResponseEnd end;
  std::string body;       // when complete
  std::string rest = "";  // what the reader must leave unread
};

// Reads one case with the source handing out at most `piece` bytes at a time; npos gives the input
// whole. The outcome must not depend on that size.
void ExpectRead(const Case& c, std::size_t piece) {
  SCOPED_TRACE(testing::Message() << c.what << ", pieces of " << piece);
  MemorySource source(c.input, piece);
  HttpsClient::response_data response;
  // A header that was there before the read. After a reply cut short it must be the only one left,
  // which shows that headers parsed on the way are not added piecemeal.
  response.headers.emplace("Earlier", "kept");
  EXPECT_EQ(ReadResponse(source, response), c.end);
  if (c.end == ResponseEnd::incomplete) {
    EXPECT_EQ(response.status, 0);
    EXPECT_EQ(response.reason, "");
    EXPECT_EQ(Body(response), "");
    EXPECT_EQ(response.headers.size(), 1u) << "a reply cut short left headers behind";
  } else {
    EXPECT_EQ(Body(response), c.body);
    EXPECT_EQ(source.rest(), c.rest);
  }
}

// A body with a length, or a status without a body, ends at a known byte and leaves the connection
// open. Without a length only the end of the stream marks the end, so the connection is spent, and
// that end cannot be told from a loss.
TEST(ResponseReader, FramesTheBodyByItsLengthOrTheEndOfTheStream) {
  const Case cases[] = {
      {"Content-Length", Head("Content-Length: 5\r\n") + "hello" + kNext, ResponseEnd::kept_open,
       "hello", kNext},
      {"content-length in lower case", Head("content-length: 2\r\n") + "hi" + kNext,
       ResponseEnd::kept_open, "hi", kNext},
      {"no length: up to the end", Head("") + "all of it", ResponseEnd::stream_ended, "all of it"},
      {"204 has no body", "HTTP/1.1 204 No Content\r\n\r\n" + kNext, ResponseEnd::kept_open, "",
       kNext},
      {"a body larger than the first step",
       Head("Content-Length: 3000000\r\n") + Repeat(3000000, 'b') + kNext, ResponseEnd::kept_open,
       Repeat(3000000, 'b'), kNext},
      {"Content-Length cut short", Head("Content-Length: 10\r\n") + "12345",
       ResponseEnd::incomplete, ""},
      {"nothing at all", "", ResponseEnd::incomplete, ""},
      {"a status line without its end", "HTTP/1.1 200 OK", ResponseEnd::incomplete, ""},
      {"cut inside the headers", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n",
       ResponseEnd::incomplete, ""},
  };
  for (const auto& c : cases) {
    ExpectRead(c, std::string::npos);
    // With single bytes, each line end, header and body is split at every possible place.
    ExpectRead(c, 1);
  }
}

// A chunked body ends after the zero chunk, its trailers and a blank line, so a stream that stops
// earlier is incomplete even if all data came. Sizes are hexadecimal: "A" covers the ten digits,
// and 2dc6c0 is 3000000. With size 3 for "hello", "lo" stands where CR LF must be, and the reply
// is refused.
TEST(ResponseReader, DecodesChunksAndStopsAfterTheTrailers) {
  const std::string chunked = "Transfer-Encoding: chunked\r\n";
  const Case cases[] = {
      {"two chunks", Head(chunked) + "5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n" + kNext,
       ResponseEnd::kept_open, "hello world", kNext},
      {"extensions, upper-case digits, blanks and trailers",
       Head(chunked) + "A;name=\"v;x\"\r\n0123456789\r\n1 ; ext\r\n!\r\n0;last\r\n" +
           "Trailer-One: 1\r\nTrailer-Two: 2\r\n\r\n" + kNext,
       ResponseEnd::kept_open, "0123456789!", kNext},
      {"chunked outranks Content-Length",
       Head("Content-Length: 3\r\nTransfer-Encoding: Chunked\r\n") + "4\r\nwxyz\r\n0\r\n\r\n",
       ResponseEnd::kept_open, "wxyz"},
      {"an empty body", Head(chunked) + "0\r\n\r\n", ResponseEnd::kept_open, ""},
      {"a large chunk", Head(chunked) + "2dc6c0\r\n" + Repeat(3000000, 'c') + "\r\n0\r\n\r\n",
       ResponseEnd::kept_open, Repeat(3000000, 'c')},
      {"cut inside a chunk", Head(chunked) + "a\r\n01234", ResponseEnd::incomplete, ""},
      {"cut before the last chunk", Head(chunked) + "1\r\nx\r\n", ResponseEnd::incomplete, ""},
      {"cut inside the trailers", Head(chunked) + "0\r\nTrailer: t\r\n", ResponseEnd::incomplete,
       ""},
      {"a size that is not hexadecimal", Head(chunked) + "zz\r\nhello\r\n0\r\n\r\n",
       ResponseEnd::incomplete, ""},
      {"data longer than its size", Head(chunked) + "3\r\nhello\r\n0\r\n\r\n",
       ResponseEnd::incomplete, ""},
      {"data not followed by CR LF", Head(chunked) + "5\r\nhelloX\n0\r\n\r\n",
       ResponseEnd::incomplete, ""},
      {"a size beyond 63 bits", Head(chunked) + "10000000000000000\r\nx\r\n0\r\n\r\n",
       ResponseEnd::incomplete, ""},
      {"a size that claims far more than arrives", Head(chunked) + "7fffffffffffffff\r\nxyz",
       ResponseEnd::incomplete, ""},
  };
  for (const auto& c : cases) {
    ExpectRead(c, std::string::npos);
    ExpectRead(c, 1);
  }
}

TEST(ResponseReader, OtherTransferCodingsAreNeverTakenRaw) {
  // The last entry carries a line break of its own and so becomes two header fields, chunked and
  // then gzip.
  for (const char* coding : {"gzip", "gzip, chunked", "chunked, chunked", "identity", "",
                             "chunked;q=1", "chunked\r\nTransfer-Encoding: gzip"}) {
    // The body would be a valid empty one if read as chunked, and five plain bytes if read to the
    // end of the stream. Either mistake would therefore show as a complete response.
    const Case c{coding, Head("Transfer-Encoding: " + std::string(coding) + "\r\n") + "0\r\n\r\n",
                 ResponseEnd::incomplete, ""};
    ExpectRead(c, std::string::npos);
  }
}

TEST(ResponseReader, LinesAndHeaderBlocksAreBounded) {
  // "X-Long: " takes 8 bytes and CR LF 2, so the line is exactly kMaxLineBytes long, line end
  // included. One more "X" in front puts it over.
  const std::string longest = "X-Long: " + Repeat(kMaxLineBytes - 10, 'v') + "\r\n";
  // The division rounds down, so this many lines of 60000 bytes fit the block and one more does
  // not. The remainder must have room for the short Content-Length line, and 60000 must stay
  // within kMaxLineBytes, or the line bound would answer instead of the block bound.
  const std::size_t lines_in_block = kMaxHeaderBlockBytes / 60000;
  const Case cases[] = {
      {"a header line at the bound", Head(longest + "Content-Length: 1\r\n") + "!",
       ResponseEnd::kept_open, "!"},
      {"a header line one byte over", Head("X" + longest), ResponseEnd::incomplete, ""},
      {"a status line over the bound", "HTTP/1.1 200 " + Repeat(kMaxLineBytes, 'k') + "\r\n\r\n",
       ResponseEnd::incomplete, ""},
      {"a header block at the bound",
       Head(Padding(lines_in_block, 60000) + "Content-Length: 0\r\n"), ResponseEnd::kept_open, ""},
      {"a header block over the bound", Head(Padding(lines_in_block + 1, 60000)),
       ResponseEnd::incomplete, ""},
      {"a chunk size line over the bound",
       Head("Transfer-Encoding: chunked\r\n") + "1;" + Repeat(kMaxLineBytes, 'e') + "\r\n",
       ResponseEnd::incomplete, ""},
      {"trailers over the bound",
       Head("Transfer-Encoding: chunked\r\n") + "0\r\n" + Padding(lines_in_block + 1, 60000) +
           "\r\n",
       ResponseEnd::incomplete, ""},
  };
  for (const auto& c : cases) ExpectRead(c, std::string::npos);
}

// A length announced but never sent claims memory only as far as the bytes that arrived.
TEST(ResponseReader, AnnouncedLengthClaimsNoMemoryAheadOfTheBytes) {
  // Ten bytes arrive out of two billion announced.
  const std::string input = Head("Content-Length: 2000000000\r\n") + "ten bytes!";
  MemorySource source(input);
  HttpsClient::response_data response;
  EXPECT_EQ(ReadResponse(source, response), ResponseEnd::incomplete);
  // Checks the capacity, not the size: a vector emptied after the failure would still show here
  // how much had been reserved. The limit is 1 MiB.
  EXPECT_LE(response.body.capacity(), std::size_t{1} << 20);
}

// Unlike ReadResponse, which leaves nothing of a broken reply, reading the status line alone keeps
// the raw text in `line` even when it is refused. A line without its end is refused although
// "HTTP/1.1 200 OK" already holds a full code, and the status stays 0.
TEST(ResponseReader, StatusLineKeepsWhatArrived) {
  const struct {
    std::string input;
    bool parsed;
    std::int32_t status;
    std::string line, reason;
  } cases[] = {
      {"HTTP/1.1 404 Not Found\r\n", true, 404, "HTTP/1.1 404 Not Found\r\n", "Not Found\r\n"},
      {"HTTP/1.1 2x0 Odd\r\n", true, 0, "HTTP/1.1 2x0 Odd\r\n", "Odd\r\n"},
      {"HTTP/1.1 20\r\n", true, 0, "HTTP/1.1 20\r\n", ""},
      {"HTTP/1.1\r\n", false, 0, "HTTP/1.1\r\n", ""},
      {"HTTP/1.1 200 OK", false, 0, "HTTP/1.1 200 OK", ""},
  };
  for (const auto& c : cases) {
    // Pieces of three bytes make the reader assemble the line from several reads.
    MemorySource source(c.input, 3);
    HttpsClient::response_data response;
    EXPECT_EQ(ReadStatusLine(source, response), c.parsed) << c.input;
    EXPECT_EQ(response.status, c.status) << c.input;
    EXPECT_EQ(response.line, c.line) << c.input;
    EXPECT_EQ(response.reason, c.reason) << c.input;
  }
}

}  // namespace
