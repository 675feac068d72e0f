// Feeds arbitrary bytes to the response reader as a kept-alive connection delivers them, reading
// responses one after the other until one is incomplete or ends the stream. The first byte picks
// a piece size and the rest is the stream, read three ways: whole, in pieces of that size, and
// through a buffered BIO chain as the TLS connection is read. All three must read the same
// responses, and each response must hold what the reader promises for any input: a reply cut
// short leaves nothing behind, a body framed by its length has exactly that length, a body never
// holds more than arrived and claims no memory for bytes that never came.
#include <openssl/bio.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "api/bio_source.h"
#include "api/http_framing.h"
#include "api/http_lines.h"
#include "api/response_reader.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using Headers = std::multimap<std::string, std::string>;

struct Reply {
  ResponseEnd end;
  HttpsClient::response_data data;
  std::size_t consumed;  // bytes of the stream read up to its end (MemorySource only)

  bool operator==(const Reply& other) const {
    return end == other.end && data.line == other.data.line && data.status == other.data.status &&
           data.reason == other.data.reason && data.headers == other.data.headers &&
           data.body == other.data.body;
  }
};

// A header that a response holds before it is read: the reader adds to what is there.
const Headers kEarlier{{"Earlier", "kept"}};

void CheckIncomplete(const HttpsClient::response_data& data) {
  Check(data.status == 0 && data.reason.empty() && data.body.empty() && data.headers == kEarlier);
}

void CheckComplete(const Reply& reply, std::size_t stream_size) {
  const HttpsClient::response_data& data = reply.data;
  Check(data.line.size() <= kMaxLineBytes && data.line.back() == '\n');
  Check(data.line.size() >= 13 && data.reason == data.line.substr(13));
  Headers headers = data.headers;
  headers.erase(headers.find("Earlier"));
  Check(data.body.size() <= reply.consumed);
  switch (FramingOf(data.status, headers)) {
    case BodyFraming::none:
      Check(data.body.empty() && reply.end == ResponseEnd::kept_open);
      break;
    case BodyFraming::length:
      Check(data.body.size() == static_cast<std::uint64_t>(AnnouncedLength(headers)));
      Check(reply.end == ResponseEnd::kept_open);
      break;
    case BodyFraming::chunked:
      Check(reply.end == ResponseEnd::kept_open);
      break;
    case BodyFraming::end_of_stream:
      Check(reply.end == ResponseEnd::stream_ended && reply.consumed == stream_size);
      break;
    case BodyFraming::unsupported:
      Check(false);
  }
}

// The responses on the stream, read from `source`; `rest` tells how much of the stream is left.
template <class Rest>
std::vector<Reply> ReadAll(ByteSource& source, std::size_t stream_size, Rest rest) {
  std::vector<Reply> replies;
  for (;;) {
    Reply reply{ResponseEnd::incomplete, {}, 0};
    reply.data.headers = kEarlier;
    reply.end = ReadResponse(source, reply.data);
    reply.consumed = stream_size - rest();
    // Growing the body ahead of the bytes is bounded by what did arrive.
    Check(reply.data.body.capacity() <= 2 * reply.consumed + (std::size_t{2} << 20));
    if (reply.end == ResponseEnd::incomplete) CheckIncomplete(reply.data);
    replies.push_back(std::move(reply));
    if (replies.back().end != ResponseEnd::kept_open) return replies;
  }
}

std::vector<Reply> ReadFromMemory(std::string_view stream, std::size_t piece) {
  MemorySource source(stream, piece);
  return ReadAll(source, stream.size(), [&] { return source.rest().size(); });
}

std::vector<Reply> ReadThroughBio(std::string_view stream) {
  BIO* chain = BIO_push(BIO_new(BIO_f_buffer()),
                        BIO_new_mem_buf(stream.data(), static_cast<int>(stream.size())));
  BioSource source(chain);
  std::vector<Reply> replies = ReadAll(source, stream.size(), [] { return 0; });
  BIO_free_all(chain);
  return replies;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = 1 + data[0] % 16;
  const std::string_view stream(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::vector<Reply> whole = ReadFromMemory(stream, std::string_view::npos);
  for (const Reply& reply : whole) {
    if (reply.end != ResponseEnd::incomplete) CheckComplete(reply, stream.size());
  }
  const std::vector<Reply> in_pieces = ReadFromMemory(stream, piece);
  Check(in_pieces == whole && in_pieces.back().consumed == whole.back().consumed);
  Check(ReadThroughBio(stream) == whole);
  return 0;
}
