/*
 * Turns a byte stream into a response in a fixed order: status line, header block, then a body
 * whose extent FramingOf derives from status and headers. ReadResponse gathers the body in memory;
 * ReadResponseInPieces lets a callback judge the head, then streams the body onwards. Both also
 * tell the caller whether the stream can carry another response, which requires that the body was
 * consumed to its end.
 */
#include "api/http/response_reader.h"

#include "api/http/body_buffer.h"
#include "api/http/chunked_body.h"
#include "api/http/http_framing.h"
#include "api/http/http_lines.h"

namespace {

using Headers = std::multimap<std::string, std::string>;

ResponseEnd ReadBody(ByteSource& source, std::int32_t status, const Headers& headers,
                     std::vector<char>& body) {
  // Cleared before the framing is known, so that a response without a body does not keep the
  // previous one's bytes.
  body.clear();
  switch (FramingOf(status, headers)) {
    case BodyFraming::none:
      return ResponseEnd::kept_open;
    case BodyFraming::length: {
      const auto length = static_cast<std::uint64_t>(AnnouncedLength(headers));
      return AppendUpTo(source, body, length) ? ResponseEnd::kept_open : ResponseEnd::incomplete;
    }
    case BodyFraming::chunked:
      return ReadChunkedBody(source, body) ? ResponseEnd::kept_open : ResponseEnd::incomplete;
    case BodyFraming::end_of_stream:
      // No announced length exists to hold the result against: the end of the stream is what
      // completes this body.
      AppendUpTo(source, body, kUntilTheEnd);
      return ResponseEnd::stream_ended;
    case BodyFraming::unsupported:
      break;
  }
  return ResponseEnd::incomplete;
}

// Hands a body on as its framing says.
PiecesEnd ReadBodyPieces(ByteSource& source, std::int32_t status, const Headers& headers,
                         const BodyPieces& pieces) {
  switch (FramingOf(status, headers)) {
    case BodyFraming::none:
      return PiecesEnd::complete;
    case BodyFraming::length:
      return ReadPieces(source, static_cast<std::uint64_t>(AnnouncedLength(headers)), pieces);
    case BodyFraming::chunked:
      return ReadChunkedPieces(source, pieces);
    case BodyFraming::end_of_stream:
      return ReadPieces(source, kUntilTheEnd, pieces);
    case BodyFraming::unsupported:
      break;
  }
  return PiecesEnd::cut;
}

// Beyond this a body that nobody takes is not worth reading to keep its connection.
constexpr std::size_t kMaxDroppedBody = std::size_t{1} << 20;

}  // namespace

bool ReadStatusLine(ByteSource& source, HttpsClient::response_data& response) {
  if (ReadLine(source, kMaxLineBytes, response.line) &&
      ParseStatusLine(response.line, response.status, response.reason)) {
    return true;
  }
  response.status = 0;
  response.reason.clear();
  return false;
}

ResponseEnd ReadResponse(ByteSource& source, HttpsClient::response_data& response) {
  Headers headers;
  ResponseEnd end = ResponseEnd::incomplete;
  if (ReadStatusLine(source, response) && ReadHeaderBlock(source, headers)) {
    end = ReadBody(source, response.status, headers, response.body);
  }
  if (end == ResponseEnd::incomplete) {
    response.status = 0;
    response.reason.clear();
    response.body.clear();
    return end;
  }
  // Adds to what the record already holds, so a caller that reuses it for another request clears
  // it first.
  for (auto& header : headers) response.headers.insert(std::move(header));
  return end;
}

PiecesResponse ReadResponseInPieces(ByteSource& source, const ResponseHead& head,
                                    const BodyPieces& pieces) {
  HttpsClient::response_data response;
  Headers headers;
  PiecesResponse read;
  // The defaults stand here (incomplete, status 0, not taken), and the head callback is never
  // asked about a partial head.
  if (!ReadStatusLine(source, response) || !ReadHeaderBlock(source, headers)) return read;
  read.status = response.status;
  read.taken = head(response.status, headers);
  std::size_t dropped = 0;
  const BodyPieces drop = [&dropped](const char*, std::size_t size) {
    // The running total decides, not the piece size: after 600 KiB a second piece of 600 KiB makes
    // 1200, above 1024, and stops the reading.
    return (dropped += size) <= kMaxDroppedBody;
  };
  const PiecesEnd end =
      ReadBodyPieces(source, response.status, headers, read.taken ? pieces : drop);
  read.taken = read.taken && end == PiecesEnd::complete;
  if (end != PiecesEnd::complete) return read;
  // PiecesEnd does not say how the body was delimited, so the framing is asked again to tell a
  // finished stream from a reusable one.
  read.end = FramingOf(response.status, headers) == BodyFraming::end_of_stream
                 ? ResponseEnd::stream_ended
                 : ResponseEnd::kept_open;
  return read;
}
