// Where the bytes of a response come from. The response reader (api/response_reader.h) takes them
// from this small interface only, so that the same code reads the TLS connection (api/bio_source.h)
// and bytes held in memory (tests, fuzzing). Internal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A stream of bytes read in order. An object belongs to one thread.
class ByteSource {
 public:
  virtual ~ByteSource() = default;

  // Appends to `line` the next bytes up to and including the first LF, but no more than `limit`
  // (at least 1) of them; fewer when the stream ends first. Returns the count appended: 0 at the
  // end of the stream or on a failure.
  virtual std::size_t ReadLinePiece(std::string& line, std::size_t limit) = 0;

  // Reads at most `size` (at least 1) bytes into `data`. Returns the count read: 0 at the end of
  // the stream or on a failure.
  virtual std::size_t Read(char* data, std::size_t size) = 0;
};

// The bytes of a string view, handed out at most `piece` bytes per call, so that a test can show
// that nothing depends on how the bytes are split on arrival. The viewed bytes must outlive it.
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes, std::size_t piece = std::string_view::npos)
      : rest_(bytes), piece_(piece) {}

  std::size_t ReadLinePiece(std::string& line, std::size_t limit) override;
  std::size_t Read(char* data, std::size_t size) override;

  // The bytes not read yet.
  std::string_view rest() const { return rest_; }

 private:
  std::string_view rest_;
  std::size_t piece_;
};
