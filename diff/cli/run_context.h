// What one run of KumuloDiff owns besides its parameter block: its console and progress line, its
// settings and what its hashing streams share.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "diff/hash/hash_resources.h"
#include "diff/report/console.h"
#include "diff/report/run_progress.h"

// The waits and sizes of a run. A user's run always has these values; a test, or a driver that
// runs the whole program under faults, makes its run with others.
struct RunSettings {
  // The pause before a failed folder listing is asked for again.
  std::chrono::milliseconds listing_retry_pause{5000};
  // The hashing stream of a local file keeps what it has not hashed yet in slots of this many
  // bytes, and that of a download in slots of download_slot_size bytes.
  std::int64_t hash_slot_size = std::int64_t{64} << 20;
  std::int64_t download_slot_size = std::int64_t{1} << 20;
};

// Made by the start-up and handed to the mode routine; the run's main thread uses it. The
// console's streams and whether standard error is a terminal are as Console takes them.
class RunContext {
 public:
  explicit RunContext(RunSettings settings = {}, std::FILE* out = stdout, std::FILE* err = stderr,
                      std::optional<bool> err_is_terminal = std::nullopt)
      : console(out, err, err_is_terminal),
        settings(settings),
        hashing(settings.hash_slot_size, settings.download_slot_size),
        progress(console) {}

  Console console;
  const RunSettings settings;
  HashResources hashing;
  RunProgress progress;
};
