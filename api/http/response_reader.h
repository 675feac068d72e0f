// Reading one HTTP/1.1 response from a ByteSource: the status line, the header block within their
// bounds (api/http_lines.h), and the body as its framing says (api/http_framing.h). The client
// reads its connection with it; tests and fuzzing feed it bytes from memory. Internal.
#pragma once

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
