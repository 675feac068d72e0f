// Feeds arbitrary bytes to the response reader as a kept-alive connection delivers them, reading
// responses one after the other until one is incomplete or ends the stream. The first byte picks
// a piece size and the rest is the stream, read three ways: whole, in pieces of that size, and
// through a buffered BIO chain as the TLS connection is read. All three must read the same
// responses, and each response must hold what the reader promises for any input: a reply cut
// short leaves nothing behind, a body framed by its length has exactly that length, a body never
// holds more than arrived, and memory is taken for it only as bytes arrive.
#include <openssl/bio.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "api/http/bio_source.h"
#include "api/http/http_framing.h"
#include "api/http/http_lines.h"
#include "api/http/response_reader.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using Headers = std::multimap<std::string, std::string>;

// A header that a response holds before it is read: the reader adds to what is there.
const Headers kEarlier{{"Earlier", "kept"}};

// One way of reading the stream. The response record is kept from input to input, so that its
// body keeps its memory: the reader grows a body up to 1 MiB ahead of the bytes, and a fresh
// MiB for every response costs far more than the reading itself.
struct Reader {
  ByteSource& source;
  HttpsClient::response_data& data;
  ResponseEnd end = ResponseEnd::incomplete;
  const MemorySource* memory = nullptr;  // the source when it tells what it has left
  std::size_t consumed = 0;              // bytes of the stream read so far

  // Reads the next response from the `stream_size` bytes of the stream.
  void Next(std::size_t stream_size) {
    const std::size_t capacity = data.body.capacity();
    data.line.clear();
    data.status = 0;
    data.reason.clear();
    data.headers = kEarlier;
    data.body.clear();
    end = ReadResponse(source, data);
    // A buffered chain reads ahead: all of the stream counts as read.
    consumed = memory ? stream_size - memory->rest().size() : stream_size;
    // Memory taken for a body beyond what it had is bounded by the bytes that did arrive.
    Check(data.body.capacity() <= capacity ||
          data.body.capacity() <= 2 * consumed + (std::size_t{2} << 20));
    if (end == ResponseEnd::incomplete) CheckIncomplete();
  }

  void CheckIncomplete() const {
    Check(data.status == 0 && data.reason.empty() && data.body.empty() && data.headers == kEarlier);
  }

  bool SameAs(const Reader& other) const {
    return end == other.end && data.line == other.data.line && data.status == other.data.status &&
           data.reason == other.data.reason && data.headers == other.data.headers &&
           data.body == other.data.body;
  }
};

void CheckComplete(const Reader& reader, std::size_t stream_size) {
  const HttpsClient::response_data& data = reader.data;
  Check(data.line.size() <= kMaxLineBytes && data.line.back() == '\n');
  Check(data.line.size() >= 13 && data.reason == data.line.substr(13));
  Headers headers = data.headers;
  headers.erase(headers.find("Earlier"));
  Check(data.body.size() <= reader.consumed);
  switch (FramingOf(data.status, headers)) {
    case BodyFraming::none:
      Check(data.body.empty() && reader.end == ResponseEnd::kept_open);
      break;
    case BodyFraming::length:
      Check(data.body.size() == static_cast<std::uint64_t>(AnnouncedLength(headers)));
      Check(reader.end == ResponseEnd::kept_open);
      break;
    case BodyFraming::chunked:
      Check(reader.end == ResponseEnd::kept_open);
      break;
    case BodyFraming::end_of_stream:
      Check(reader.end == ResponseEnd::stream_ended && reader.consumed == stream_size);
      break;
    case BodyFraming::unsupported:
      Check(false);
  }
}

HttpsClient::response_data& KeptRecord(int way) {
  static HttpsClient::response_data records[3];
  return records[way];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = 1 + data[0] % 16;
  const std::string_view stream(reinterpret_cast<const char*>(data) + 1, size - 1);
  MemorySource whole_source(stream), piece_source(stream, piece);
  BIO* chain = BIO_push(BIO_new(BIO_f_buffer()),
                        BIO_new_mem_buf(stream.data(), static_cast<int>(stream.size())));
  BioSource bio_source(chain);
  Reader whole{whole_source, KeptRecord(0), ResponseEnd::incomplete, &whole_source};
  Reader in_pieces{piece_source, KeptRecord(1), ResponseEnd::incomplete, &piece_source};
  Reader through_bio{bio_source, KeptRecord(2)};
  do {
    whole.Next(stream.size());
    in_pieces.Next(stream.size());
    through_bio.Next(stream.size());
    if (whole.end != ResponseEnd::incomplete) CheckComplete(whole, stream.size());
    Check(in_pieces.SameAs(whole) && in_pieces.consumed == whole.consumed);
    Check(through_bio.SameAs(whole));
  } while (whole.end == ResponseEnd::kept_open);
  BIO_free_all(chain);
  return 0;
}
