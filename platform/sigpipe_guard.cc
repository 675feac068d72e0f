#include "platform/sigpipe_guard.h"

#include <pthread.h>

#include <cerrno>
#include <ctime>

namespace platform {
namespace {

sigset_t OnlySigpipe() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGPIPE);
  return set;
}

}  // namespace

SigpipeGuard::SigpipeGuard() {
  const sigset_t pipe_set = OnlySigpipe();
  pthread_sigmask(SIG_BLOCK, &pipe_set, &saved_mask_);
  sigset_t pending;
  sigpending(&pending);
  // A SIGPIPE that was already waiting belongs to someone else and is left for them.
  was_pending_ = sigismember(&pending, SIGPIPE) == 1;
}

SigpipeGuard::~SigpipeGuard() {
  const int saved_errno = errno;
  if (!was_pending_) {
    const sigset_t pipe_set = OnlySigpipe();
    const timespec no_wait{};
    for (;;) {
      const int taken = sigtimedwait(&pipe_set, nullptr, &no_wait);
      if (taken != SIGPIPE && !(taken == -1 && errno == EINTR)) break;
    }
  }
  pthread_sigmask(SIG_SETMASK, &saved_mask_, nullptr);
  errno = saved_errno;
}

}  // namespace platform
