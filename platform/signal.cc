#include "platform/signal.h"

#include <condition_variable>
#include <mutex>

namespace platform {

namespace {

// All signals share one lock and one condition: a wait for any of several signals then needs
// no bookkeeping of who waits where. Signals change a few times per request at most, so waking
// every waiter on each change costs nothing that matters.
std::mutex& SignalLock() {
  static std::mutex lock;
  return lock;
}

std::condition_variable& SignalChanged() {
  static std::condition_variable changed;
  return changed;
}

}  // namespace

void Signal::Set() {
  {
    std::lock_guard lock(SignalLock());
    set_ = true;
  }
  SignalChanged().notify_all();
}

void Signal::Clear() {
  std::lock_guard lock(SignalLock());
  set_ = false;
}

bool Signal::TakeLocked() {
  if (!set_) return false;
  if (reset_ == Reset::automatic) set_ = false;
  return true;
}

void Signal::Wait() {
  std::unique_lock lock(SignalLock());
  SignalChanged().wait(lock, [this] { return TakeLocked(); });
}

bool Signal::Wait(std::chrono::milliseconds timeout) {
  Signal* const self[] = {this};
  return WaitForAny(self, timeout).has_value();
}

std::optional<std::size_t> WaitForAny(std::span<Signal* const> signals,
                                      std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  const auto take_lowest = [signals]() -> std::optional<std::size_t> {
    for (std::size_t index = 0; index < signals.size(); ++index) {
      if (signals[index]->TakeLocked()) return index;
    }
    return std::nullopt;
  };
  std::unique_lock lock(SignalLock());
  for (;;) {
    if (const std::optional<std::size_t> index = take_lowest()) return index;
    if (SignalChanged().wait_until(lock, deadline) == std::cv_status::timeout) return take_lowest();
  }
}

}  // namespace platform
