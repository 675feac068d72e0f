// Keeps a write on a socket that the peer has closed from ending the process.
#pragma once

#include <signal.h>

namespace platform {

// While alive, SIGPIPE is blocked on the calling thread; a SIGPIPE raised by this thread's own
// writes in that time is discarded when the guard ends, so the write reports EPIPE instead. The
// process-wide disposition of SIGPIPE is left as the program set it. Create and destroy on the
// same thread.
class SigpipeGuard {
 public:
  SigpipeGuard();
  ~SigpipeGuard();
  SigpipeGuard(const SigpipeGuard&) = delete;
  SigpipeGuard& operator=(const SigpipeGuard&) = delete;

 private:
  sigset_t saved_mask_;
  bool was_pending_;
};

}  // namespace platform
