// The master of one download: it creates the workers, hands out the chunks, takes the results in
// and writes them, and ends every worker before it returns. Internal.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "api/client_settings.h"
#include "api/kumulo_api.h"
#include "api/transfer/chunk_output.h"
#include "api/transfer/connection_pool.h"
#include "api/transfer/download_timings.h"
#include "api/transfer/threadwork.h"
#include "platform/signal.h"

// Runs on the thread that calls DownloadFile, which alone touches the output, the progress
// callback and the pool. Workers take kept connections from the pool first and open new ones
// for the rest; those that can serve again go back when the download ends.
class DownloadMaster {
 public:
  using Callback = void (*)(std::int64_t);
  using Failure = KumuloAPI::DownloadFailure;

  // Works with the timings, range size and worker limit of `settings`, and gives the workers'
  // new connections its port and receive time-out; `settings` and `pool` are the API object's
  // and outlive the master. `token_accepted` asks the service, on the caller's own connection,
  // whether the access token still holds; it is asked at most once, at the first 401.
  DownloadMaster(const ClientSettings& settings, ConnectionPool& pool, std::ostream& out,
                 std::int64_t wantSize, Callback callback, std::function<bool()> token_accepted);
  // Ends every worker: gives up its stop token, wakes it, and waits for its thread to end.
  ~DownloadMaster();
  DownloadMaster(const DownloadMaster&) = delete;
  DownloadMaster& operator=(const DownloadMaster&) = delete;

  // Downloads `wantSize` bytes of `target`; true when all of them were written. Once.
  bool Run(const std::string& target, const std::string& token);
  // Why Run returned false, and the status that refused the file.
  Failure failure() const { return failure_; }
  std::int32_t refused_status() const { return refused_status_; }

 private:
  using Clock = std::chrono::steady_clock;
  enum class Outcome { going_on, complete, failed };
  struct Range {
    std::int64_t offset, len;
  };

  void CreateWorkers(const std::string& target, const std::string& token);
  bool StartThreads();
  bool Collect();
  void StartDueWorker(Clock::time_point now);
  Clock::time_point NextWake() const;
  Outcome CheckTime(Clock::time_point now);
  std::uint64_t BytesReceived() const;
  Outcome Accept(threadwork& w);
  Outcome AcceptChunk(threadwork& w);
  Outcome AcceptWhole(threadwork& w);
  Outcome Refused(threadwork& w);
  Outcome LoseWorker(threadwork& w);
  Outcome Rerequest(threadwork& w);
  Outcome Fail(Failure failure);
  void Dispatch();
  bool MayHandOut() const;
  void Assign(threadwork& w);
  void StopAllAtOnce();
  void Report(std::int64_t value) const;
  std::int64_t RangeCount() const;

  const ClientSettings& settings_;
  ConnectionPool& pool_;
  ChunkOutput output_;
  const std::int64_t wantSize_;
  const Callback callback_;
  const std::function<bool()> token_accepted_;
  const DownloadTimings& timings_;
  const std::size_t limit_;        // the settings' worker limit, at least 1
  const std::int64_t range_size_;  // the settings' range size, at least 1
  std::vector<std::unique_ptr<threadwork>> workers_;
  std::vector<std::thread> threads_;
  platform::Signal failDownload_{platform::Signal::Reset::manual};
  std::vector<platform::Signal*> waitlist_;  // each worker's readyMaster, then failDownload_
  std::deque<threadwork*> waiting_;          // started workers without a chunk
  std::deque<Range> returned_;               // ranges of workers that could not connect
  std::multiset<std::int64_t> outstanding_;  // offsets handed out and not yet accepted
  std::size_t started_ = 0;
  std::size_t lost_ = 0;          // workers ended because they could not connect
  bool token_checked_ = false;    // the token was asked about after a 401
  Clock::time_point next_start_;  // when the next worker may start
  Clock::time_point deadline_;    // when the download is too slow to go on
  Clock::time_point last_bytes_;  // when bytes were last seen arriving, or a worker started
  std::uint64_t bytes_seen_ = 0;  // the bytes received on every connection at last_bytes_
  std::int64_t next_ = 0;         // first byte not yet handed out
  int active_ = 0;                // chunks handed out and not yet accepted
  std::int64_t progress_ = 0;
  Failure failure_ = Failure::other;
  std::int32_t refused_status_ = 0;
};
