// Reading a body sent with "Transfer-Encoding: chunked". Internal.
#pragma once

#include <vector>

#include "api/http/body_pieces.h"
#include "api/http/byte_source.h"

// Reads the chunks of a body from `source` up to and including the empty line after the last
// chunk and any trailers, and appends their data to `body`. Chunk extensions and trailers are read
// and dropped. False when the stream ends first or the framing is malformed (a size line that is
// not one, data not followed by CR LF, a line or the trailers beyond the bounds of
// api/http_lines.h); `body` then holds the data that arrived.
bool ReadChunkedBody(ByteSource& source, std::vector<char>& body);

// The same, handing each chunk's data to `pieces` as it arrives.
PiecesEnd ReadChunkedPieces(ByteSource& source, const BodyPieces& pieces);
