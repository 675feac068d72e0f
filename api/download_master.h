// The master of one download: it creates the workers, hands out the chunks, takes the results in
// and writes them, and ends every worker before it returns. Internal.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "api/chunk_output.h"
#include "api/connection_pool.h"
#include "api/download_timings.h"
#include "api/threadwork.h"
#include "platform/signal.h"

// Bytes per chunk: each worker request asks for one such range (the last one may be shorter).
inline constexpr std::int64_t kDownloadChunk = std::int64_t{64} << 20;

// Runs on the thread that calls DownloadFile, which alone touches the output, the progress
// callback and the pool. Workers take kept connections from the pool first and open new ones
// for the rest; those that can serve again go back when the download ends.
class DownloadMaster {
 public:
  using Callback = void (*)(std::int64_t);

  DownloadMaster(ConnectionPool& pool, std::ostream& out, std::int64_t wantSize, Callback callback);
  // Ends every worker: gives up its stop token, wakes it, and waits for its thread to end.
  ~DownloadMaster();
  DownloadMaster(const DownloadMaster&) = delete;
  DownloadMaster& operator=(const DownloadMaster&) = delete;

  // Downloads `wantSize` bytes of `target`; true when all of them were written. Once.
  bool Run(const std::string& target, const std::string& token);

 private:
  using Clock = std::chrono::steady_clock;
  enum class Outcome { going_on, complete, failed };

  void CreateWorkers(const std::string& target, const std::string& token);
  bool StartThreads();
  bool Collect();
  void StartDueWorker(Clock::time_point now);
  Clock::time_point NextWake() const;
  Outcome Accept(threadwork& w);
  Outcome AcceptChunk(threadwork& w);
  Outcome AcceptWhole(threadwork& w);
  Outcome Rerequest(threadwork& w);
  void Dispatch();
  void Assign(threadwork& w);
  void StopAllAtOnce();
  void Report(std::int64_t value) const;

  ConnectionPool& pool_;
  ChunkOutput output_;
  const std::int64_t wantSize_;
  const Callback callback_;
  const DownloadTimings timings_;
  const std::size_t limit_;  // the worker limit when the download started, at least 1
  std::vector<std::unique_ptr<threadwork>> workers_;
  std::vector<std::thread> threads_;
  platform::Signal failDownload_{platform::Signal::Reset::manual};
  std::vector<platform::Signal*> waitlist_;  // each worker's readyMaster, then failDownload_
  std::deque<threadwork*> waiting_;          // started workers without a chunk
  std::size_t started_ = 0;
  Clock::time_point next_start_;  // when the next worker may start
  Clock::time_point last_event_;  // of the last result or start
  std::int64_t next_ = 0;         // first byte not yet handed out
  int active_ = 0;                // chunks handed out and not yet accepted
  std::int64_t progress_ = 0;
};
