#include "api/http/body_pieces.h"

#include <algorithm>
#include <array>

#include "api/http/body_buffer.h"

namespace {

// What one read may take: large enough for TLS records to arrive whole, small enough for the
// stack of a download thread.
constexpr std::size_t kPieceSize = std::size_t{64} << 10;

}  // namespace

PiecesEnd ReadPieces(ByteSource& source, std::uint64_t length, const BodyPieces& pieces) {
  std::array<char, kPieceSize> piece;
  for (std::uint64_t taken = 0; taken < length;) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(kPieceSize, length - taken));
    const std::size_t got = source.Read(piece.data(), want);
    if (got == 0) return length == kUntilTheEnd ? PiecesEnd::complete : PiecesEnd::cut;
    if (!pieces(piece.data(), got)) return PiecesEnd::stopped;
    taken += got;
  }
  return PiecesEnd::complete;
}
