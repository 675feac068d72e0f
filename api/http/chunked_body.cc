#include "api/http/chunked_body.h"

#include <map>
#include <optional>
#include <string>

#include "api/http/body_buffer.h"
#include "api/http/http_framing.h"
#include "api/http/http_lines.h"

namespace {

bool ReadChunkData(ByteSource& source, std::vector<char>& body, std::uint64_t size) {
  std::string line_end;
  return AppendUpTo(source, body, body.size() + size) && ReadLine(source, 2, line_end) &&
         line_end == "\r\n";
}

}  // namespace

bool ReadChunkedBody(ByteSource& source, std::vector<char>& body) {
  std::string line;
  for (;;) {
    if (!ReadLine(source, kMaxLineBytes, line)) return false;
    const std::optional<std::uint64_t> size = ChunkSize(line);
    if (!size) return false;
    if (*size == 0) break;
    if (!ReadChunkData(source, body, *size)) return false;
  }
  // The trailers end at an empty line, as a header block does, and are bound the same way.
  std::multimap<std::string, std::string> trailers;
  return ReadHeaderBlock(source, trailers);
}
