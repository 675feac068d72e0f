/*
 * Decodes a chunked body by reading a size line, that many data bytes and a CR LF in turn until a
 * size of zero, then the trailers. The vector form runs the same loop with a callback that appends
 * each piece and returns true.
 */
#include "api/http/chunked_body.h"

#include <map>
#include <optional>
#include <string>

#include "api/http/http_framing.h"
#include "api/http/http_lines.h"

bool ReadChunkedBody(ByteSource& source, std::vector<char>& body) {
  return ReadChunkedPieces(source, [&body](const char* data, std::size_t size) {
           body.insert(body.end(), data, data + size);
           return true;
         }) == PiecesEnd::complete;
}

PiecesEnd ReadChunkedPieces(ByteSource& source, const BodyPieces& pieces) {
  std::string line;
  for (;;) {
    if (!ReadLine(source, kMaxLineBytes, line)) return PiecesEnd::cut;
    const std::optional<std::uint64_t> size = ChunkSize(line);
    if (!size) return PiecesEnd::cut;
    if (*size == 0) break;
    if (const PiecesEnd end = ReadPieces(source, *size, pieces); end != PiecesEnd::complete) {
      return end;
    }
    // With a limit of 2 bytes only CR LF itself passes, so data running past its stated size ends
    // the read here and is not taken for the next size line.
    if (!ReadLine(source, 2, line) || line != "\r\n") return PiecesEnd::cut;
  }
  // The trailers end at an empty line, as a header block does, and are bound the same way.
  std::multimap<std::string, std::string> trailers;
  return ReadHeaderBlock(source, trailers) ? PiecesEnd::complete : PiecesEnd::cut;
}
