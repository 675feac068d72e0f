/*
 * Serves bytes from memory, at most piece_ per call, so that callers meet short reads; both
 * methods consume rest_.
 */
#include "api/http/byte_source.h"

#include <algorithm>

std::size_t MemorySource::ReadLinePiece(std::string& line, std::size_t limit) {
  const std::string_view piece = rest_.substr(0, std::min(limit, piece_));
  const std::size_t line_end = piece.find('\n');
  // The newline counts: a piece "ab\ncd" gives 3 and leaves "cd".
  const std::size_t count = line_end == std::string_view::npos ? piece.size() : line_end + 1;
  line.append(piece.substr(0, count));
  rest_.remove_prefix(count);
  return count;
}

std::size_t MemorySource::Read(char* data, std::size_t size) {
  const std::size_t count = std::min({size, piece_, rest_.size()});
  rest_.copy(data, count);
  rest_.remove_prefix(count);
  return count;
}
