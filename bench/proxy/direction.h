// One direction of a relayed connection: a reader takes bytes from the source socket into a delay
// line, stamping each read with the moment it is due; a writer sends them to the destination
// socket once due, paced to the link's rate. The end of the source's stream (a close, a
// half-close, or a reset, which ends it alike) reaches the destination as a shutdown of its write
// half once everything queued before it has been delivered. When the destination fails, the
// queued bytes are dropped and the source's read half is shut down, so the reader stops as well.
//
// Does not own the sockets. Threads: Read and Write each on a thread of their own, at once;
// Abort from any thread.
#pragma once

#include "bench/proxy/delay_line.h"
#include "bench/proxy/options.h"
#include "bench/proxy/pacer.h"

namespace latency_proxy {

class Direction {
 public:
  Direction(int source, int destination, const LinkShape& shape);

  // The reader's loop: returns at the end of the source's stream, or once aborted.
  void Read();
  // The writer's loop: returns once the destination's write half is shut down.
  void Write();
  // Drops what is queued; Read and Write return promptly (a read that waits on the source ends
  // when the socket is shut down).
  void Abort();

 private:
  DelayLine::Clock::time_point DueTime() const;

  const int source_;
  const int destination_;
  const std::chrono::milliseconds delay_;
  DelayLine line_;
  Pacer pacer_;
};

}  // namespace latency_proxy
