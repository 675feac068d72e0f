// One file that the download engine fetches: the ranges handed out, those to ask for again, those
// fetched ahead that wait for the bytes before them, and how far its sink has taken it. Internal.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "api/downloads.h"

class RangeConnection;

// The engine's lock guards every member; the sink is written only by the thread that holds the
// writer role (`writing`), outside the lock.
struct DownloadJob {
  using Clock = std::chrono::steady_clock;

  // A range to ask for again: what a failed request left, due from `due` on.
  struct Again {
    std::int64_t first = 0;
    std::int64_t last = 0;
    Clock::time_point due;
  };

  std::uint64_t ticket = 0;
  std::string file_id;
  std::int64_t size = 0;
  DownloadSink* sink = nullptr;

  bool started = false;        // a range has been handed out
  std::int64_t handed = 0;     // the first byte not yet handed out
  std::int64_t delivered = 0;  // the bytes the sink has taken
  std::deque<Again> again;
  std::map<std::int64_t, std::vector<char>> parked;  // fetched ahead, by first byte
  bool writing = false;                              // a thread writes to the sink
  bool whole_file = false;              // a reply of 200 brings the whole file to the sink
  std::set<RangeConnection*> fetching;  // connections at work on its ranges
  int held = 0;                         // workers that hold a range of it

  int failures_in_a_row = 0;  // requests without a usable reply
  int wrong_replies = 0;      // replies of another range or length, since the last good one
  bool token_checked = false;

  std::optional<DownloadFailure> outcome;  // set once it has ended (none: complete)
  std::int32_t status = 0;                 // the final status that refused it
  bool end_reported = false;
  std::int64_t progress_reported = 0;  // `delivered` at its last progress event

  Clock::time_point last_bytes;  // when bytes last arrived, or it started
  Clock::time_point deadline;    // when it is too slow to go on

  bool ended() const { return outcome.has_value(); }
  // Whether the engine may forget it: its end reported and no worker holds a range of it.
  bool done() const { return end_reported && held == 0; }
};
