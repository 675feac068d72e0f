/*
 * Builds whole lines from the pieces a source hands out, and header blocks from those lines,
 * charging each line to a shared budget.
 */
#include "api/http/http_lines.h"

#include <algorithm>

#include "api/http/http_framing.h"

bool ReadLine(ByteSource& source, std::size_t limit, std::string& line) {
  line.clear();
  while (line.size() < limit) {
    if (source.ReadLinePiece(line, limit - line.size()) == 0) return false;
    if (line.back() == '\n') return true;
  }
  return false;
}

bool ReadHeaderBlock(ByteSource& source, std::multimap<std::string, std::string>& headers) {
  std::size_t budget = kMaxHeaderBlockBytes;
  std::string line;
  for (;;) {
    // No line exceeds the budget left, so the subtraction below can't wrap; at 0, ReadLine() fails
    // at once.
    if (!ReadLine(source, std::min(budget, kMaxLineBytes), line)) return false;
    if (line == "\r\n") return true;
    budget -= line.size();
    headers.insert(SplitHeaderLine(line));
  }
}
