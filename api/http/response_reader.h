// Reading one HTTP/1.1 response from a ByteSource: the status line, the header block within their
// bounds (api/http_lines.h), and the body as its framing says (api/http_framing.h). The client
// reads its connection with it; tests and fuzzing feed it bytes from memory. Internal.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "api/http/body_pieces.h"
#include "api/http/byte_source.h"
#include "api/http_client.h"

// How the reading of a response ended.
enum class ResponseEnd {
  incomplete,   // no complete response arrived: the attempt has failed
  kept_open,    // complete; the stream may carry the next response
  stream_ended  // complete; the body ran to the end of the stream, which is finished
};

// Replaces `response.line` with the next line (what arrived of it, when it is incomplete) and
// parses it with ParseStatusLine(). False when no complete status line arrived: `status` is then
// 0 and `reason` empty.
bool ReadStatusLine(ByteSource& source, HttpsClient::response_data& response);

// Reads a complete response: the status line, the headers and the body. When it is complete, the
// headers are added to `response.headers` (nothing before: a response cut short leaves none of its
// headers behind) and `response.body` holds exactly the body, decoded from chunks where it came in
// them. When it is incomplete, `status` is 0, `reason` and `body` are empty and `line` holds what
// arrived of the status line. A body in a transfer coding other than "chunked" is incomplete.
ResponseEnd ReadResponse(ByteSource& source, HttpsClient::response_data& response);

// Judges a response by its status and headers once they arrived: true to take its body.
using ResponseHead = std::function<bool(std::int32_t status,
                                        const std::multimap<std::string, std::string>& headers)>;

// How reading a response piece by piece ended: `end` as ReadResponse says it, and whether the body
// went to the pieces whole.
struct PiecesResponse {
  ResponseEnd end = ResponseEnd::incomplete;
  std::int32_t status = 0;  // 0 when no status line and header block arrived
  bool taken = false;
};

// Reads a response whose body is handed on as it arrives, for a body too large to hold: the
// status line and the headers, which `head` judges; the body of a response that it takes goes to
// `pieces`. Any other body is read and dropped, so that the connection can carry the next
// response, unless it runs beyond 1 MiB: the response then ends incomplete. A body that `pieces`
// stops ends the response incomplete too.
PiecesResponse ReadResponseInPieces(ByteSource& source, const ResponseHead& head,
                                    const BodyPieces& pieces);
