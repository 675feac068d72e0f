// The bytes of the TLS connection as a ByteSource. Internal.
#pragma once

#include <openssl/types.h>

#include "api/http/byte_source.h"

// Reads from the buffered SSL chain `bio`, which it does not own. A read that fails (the peer
// closed, the receive time-out ran out, the socket was shut down) counts as the end of the
// stream; TimedOut() tells the time-out apart.
class BioSource final : public ByteSource {
 public:
  explicit BioSource(BIO* bio) : bio_(bio) {}

  std::size_t ReadLinePiece(std::string& line, std::size_t limit) override;
  std::size_t Read(char* data, std::size_t size) override;

  // Whether the read that ended the stream waited the whole receive time-out in vain.
  bool TimedOut() const { return timed_out_; }

 private:
  std::size_t Count(int got);

  BIO* bio_;
  bool timed_out_ = false;
};
