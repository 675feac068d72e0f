// One connection over which a download worker fetches byte ranges of files, one at a time, and
// where the worker gets its connections. Internal.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "api/http/body_pieces.h"

// Judges a reply by its status, its Content-Range ("" when it has none) and the body length it
// announces (-1 when it announces none) once its head arrived: true to take its body (which goes to
// BodyPieces of api/http/body_pieces.h), false to leave it.
using ReplyHead =
    std::function<bool(int status, const std::string& content_range, std::int64_t length)>;

// How one request for a range ended.
struct RangeReply {
  enum class Outcome {
    replied,      // a status line and headers arrived (see `complete` for the body)
    failed,       // no usable reply; another attempt may get one
    silent,       // the service sent nothing for the receive time-out, also when asked once more
    unreachable,  // no connection could be made
  };
  Outcome outcome = Outcome::failed;
  int status = 0;
  bool complete = false;  // the whole body arrived, and the pieces took every byte of it
};

// A connection belongs to one worker thread at a time; only Abort may come from another thread.
class RangeConnection {
 public:
  virtual ~RangeConnection() = default;

  // Asks for bytes [first, last] of the file `file_id`. When the reply's head arrived, `head`
  // judges it; the body of a reply it takes goes to `pieces`, any other body is left.
  virtual RangeReply Fetch(const std::string& file_id, std::int64_t first, std::int64_t last,
                           const ReplyHead& head, const BodyPieces& pieces) = 0;
  // One profile request on this connection: whether the service still accepts the token.
  virtual bool TokenAccepted() = 0;
  // Ends an exchange in progress at once, and every later one: the connection is done for.
  virtual void Abort() = 0;
  // Whether the connection can serve another request: never aborted, its last reply whole.
  virtual bool Reusable() const = 0;
};

// Where workers get connections and leave those that can serve again. Any thread.
class RangeConnections {
 public:
  virtual ~RangeConnections() = default;
  // A kept connection, or a new one that connects at its first request.
  virtual std::unique_ptr<RangeConnection> Take() = 0;
  // Keeps a connection that can serve again (RangeConnection::Reusable) for a later Take.
  virtual void Keep(std::unique_ptr<RangeConnection> connection) = 0;
};
