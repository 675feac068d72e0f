// Taking a response body piece by piece as it arrives, instead of into one buffer, so that a
// download hands its bytes on without holding them. Internal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "api/http/byte_source.h"

// Takes the next piece of a body (at least one byte); false stops the body, whose rest is then not
// read.
using BodyPieces = std::function<bool(const char* data, std::size_t size)>;

// How handing on a body ended.
enum class PiecesEnd {
  complete,  // every byte of it was taken
  cut,       // the stream ended first, or the framing broke
  stopped,   // the taker stopped it
};

// Reads `length` bytes from `source` (kUntilTheEnd of api/http/body_buffer.h: until the stream
// ends, which is then complete) and hands them to `pieces` as they arrive.
PiecesEnd ReadPieces(ByteSource& source, std::uint64_t length, const BodyPieces& pieces);
