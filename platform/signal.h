// Signals between threads: one thread sets a signal, another waits for it, alone or among
// several; and a stop token by which one thread tells another to end.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <optional>
#include <span>

namespace platform {

// A signal that is set or clear. An automatic signal is cleared by the wait that takes it, so
// each Set() releases one wait; a manual signal stays set until Clear(). Any thread may set,
// clear and wait. The writes a thread made before Set() are visible to the thread whose wait
// takes the signal. Neither copyable nor movable (waits refer to it).
class Signal {
 public:
  enum class Reset { automatic, manual };

  explicit Signal(Reset reset = Reset::automatic) : reset_(reset) {}
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;

  void Set();
  void Clear();
  // Waits until the signal is set, without limit.
  void Wait();
  // Waits until the signal is set or `timeout` has passed; true when it was set.
  bool Wait(std::chrono::milliseconds timeout);

 private:
  friend std::optional<std::size_t> WaitForAny(std::span<Signal* const> signals,
                                               std::chrono::milliseconds timeout);
  // Takes the signal if it is set (clearing an automatic one); the caller holds the lock.
  bool TakeLocked();

  const Reset reset_;
  bool set_ = false;  // guarded by the lock that all signals share
};

// Waits until one of `signals` is set or `timeout` has passed, and takes the set one with the
// lowest index: its index, or nothing after the time-out.
std::optional<std::size_t> WaitForAny(std::span<Signal* const> signals,
                                      std::chrono::milliseconds timeout);

// Held by one thread while others may go on; they test it without waiting and end once it is
// given up. Giving up is final. Any thread.
class StopToken {
 public:
  void Hold() { held_.store(true, std::memory_order_release); }
  void GiveUp() { held_.store(false, std::memory_order_release); }
  bool Held() const { return held_.load(std::memory_order_acquire); }

 private:
  std::atomic<bool> held_{false};
};

}  // namespace platform
