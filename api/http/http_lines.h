// Reading the lines of an HTTP/1.1 response from a ByteSource, within bounds that no real service
// reaches, so that a hostile or broken reply costs a failed attempt instead of unbounded memory.
// Internal.
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "api/http/byte_source.h"

// The longest line, its line end included: the status line, a header, a chunk size, a trailer.
inline constexpr std::size_t kMaxLineBytes = std::size_t{64} << 10;
// The most bytes all the lines of one header block (or trailer block) may hold together.
inline constexpr std::size_t kMaxHeaderBlockBytes = std::size_t{1} << 20;

// Replaces `line` with the next line, its LF included. False when the stream ends before the LF
// or the line runs longer than `limit` bytes; `line` then holds what was read of it.
bool ReadLine(ByteSource& source, std::size_t limit, std::string& line);

// Reads header lines up to the empty line ("\r\n") that ends the block and adds each, split by
// SplitHeaderLine(), to `headers`. False when the stream ends first or a line or the block breaks
// its bound; `headers` may then hold some of the block's lines.
bool ReadHeaderBlock(ByteSource& source, std::multimap<std::string, std::string>& headers);
