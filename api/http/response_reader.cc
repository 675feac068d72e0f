#include "api/http/response_reader.h"

#include "api/http/body_buffer.h"
#include "api/http/chunked_body.h"
#include "api/http/http_framing.h"
#include "api/http/http_lines.h"

namespace {

using Headers = std::multimap<std::string, std::string>;

ResponseEnd ReadBody(ByteSource& source, std::int32_t status, const Headers& headers,
                     std::vector<char>& body) {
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
      AppendUpTo(source, body, kUntilTheEnd);
      return ResponseEnd::stream_ended;
    case BodyFraming::unsupported:
      break;
  }
  return ResponseEnd::incomplete;
}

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
  for (auto& header : headers) response.headers.insert(std::move(header));
  return end;
}
