// The downloads of one API object: many files at once over one budget of connections, each file
// fetched in ranges and handed to its sink in file order, within bounded memory. Internal.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "api/downloads.h"
#include "api/transfer/download_job.h"
#include "api/transfer/range_connection.h"

struct EngineSettings {
  // Connections at work at once, for every file together (at least 1).
  std::size_t connections = 10;
  // Bytes per range; a smaller file is one range.
  std::int64_t range_size = std::int64_t{4} << 20;
  // How far beyond the bytes its sink has taken a file's ranges may be asked for.
  std::int64_t window = std::int64_t{32} << 20;
  // Bytes of ranges fetched ahead that may wait for the bytes before them, all files together.
  std::int64_t waiting_bytes = std::int64_t{48} << 20;
  // The pause before a range whose request failed is asked for again.
  std::chrono::milliseconds retry_pause{10'000};
  // A file on whose connections no byte arrived for this long has timed out.
  std::chrono::milliseconds silence{180'000};
  // The slowest average rate, in bytes per second, that a file may take beyond `silence`.
  std::int64_t slowest_rate = 16 << 10;
  // Failed requests in a row, and replies of another range or length, that end a file.
  int failures_in_a_row = 30;
  int wrong_replies = 5;
};

// Queue and Next belong to one thread (the API object's); the engine's own threads do the rest.
//
// Rules of a file: a reply of 206 is taken only when its Content-Range names the range asked for
// and the file's size; another total size ends the file as changed, another range is a wrong
// reply. A reply of 200 is the whole file, taken when nothing of the file was taken yet. A final
// status ends the file (a 401 once the token was found rejected; while it holds the range is
// asked for again once); no reply, a body cut short, 408, 429 and 5xx are failures, asked for again
// after the retry pause from where the bytes stopped. A connection that cannot be made ends its
// worker; when none is left, every file fails. A file ends when no byte came for `silence`, or
// when it took longer than `silence` plus a second per `slowest_rate` bytes.
class DownloadEngine {
 public:
  // `connections` outlives the engine.
  DownloadEngine(EngineSettings settings, RangeConnections& connections);
  // Stops every download (no further event), and returns once the engine's threads have ended.
  ~DownloadEngine();
  DownloadEngine(const DownloadEngine&) = delete;
  DownloadEngine& operator=(const DownloadEngine&) = delete;

  // Queues the file `file_id` of `size` bytes into `sink`, which must take every byte unless the
  // download ends first; returns its ticket. A file of 0 bytes ends at once, without a request;
  // one with an empty id or a negative size fails at once.
  std::uint64_t Queue(std::string file_id, std::int64_t size, DownloadSink& sink);
  // The next event: a download that ended, or else one whose sink took bytes since its last
  // event; with `only` set, an event of that download, and the others' wait. Nothing when none
  // came within `wait`.
  std::optional<DownloadEvent> Next(std::chrono::milliseconds wait, std::uint64_t only = 0);
  // Ends the download `ticket` with no further event; its sink is not written to once this
  // returns. A ticket that ended already is forgotten with its end.
  void Cancel(std::uint64_t ticket);

 private:
  using Clock = std::chrono::steady_clock;
  using Lock = std::unique_lock<std::mutex>;
  struct Work;

  void StartWorkerIfNeeded();
  void WorkerLoop();
  std::optional<Work> TakeWork(Lock& lock, std::unique_ptr<RangeConnection>& connection);
  std::optional<Work> WorkOf(DownloadJob& job, Clock::time_point now, Clock::time_point& next_due);
  bool Fetch(Work& work, RangeConnection& connection, Lock& lock);
  bool TakeHead(Work& work, int status, const std::string& content_range, std::int64_t length);
  bool TakePiece(Work& work, const char* data, std::size_t size);
  void LoseWorker();
  void Settle(Work& work, const RangeReply& reply, RangeConnection& connection, Lock& lock);
  void Judge(Work& work, const RangeReply& reply, RangeConnection& connection, Lock& lock);
  void Took(Work& work);
  void Failed(Work& work);
  void WrongReply(Work& work);
  static void ReportMismatch(const Work& work);
  void Drain(DownloadJob& job, Lock& lock);
  void End(DownloadJob& job, DownloadFailure failure, std::int32_t status = 0);
  std::vector<char> TakeBuffer(std::int64_t length);
  void GiveBack(std::vector<char> bytes);
  void ReportEnd(DownloadJob& job);
  void CheckTimes(Clock::time_point now);
  std::optional<DownloadEvent> TakeEvent(Clock::time_point now, std::uint64_t only);

  const EngineSettings settings_;
  RangeConnections& connections_;
  std::mutex mutex_;
  std::condition_variable work_;    // work may be there, or the engine stops
  std::condition_variable events_;  // an event may be there
  std::list<DownloadJob> jobs_;     // in ticket order; their addresses do not move
  std::deque<DownloadEvent> ends_;
  std::vector<std::thread> workers_;
  std::size_t live_ = 0;         // workers that have not ended
  std::size_t idle_ = 0;         // workers waiting for work
  bool connect_failed_ = false;  // a worker could not connect since the last download was queued
  std::int64_t waiting_ = 0;     // bytes reserved for ranges fetched ahead
  std::vector<std::vector<char>> spare_buffers_;  // of ranges fetched ahead, kept for the next
  std::uint64_t next_ticket_ = 1;
  std::uint64_t last_progress_ = 0;    // the file whose progress was reported last in this round
  Clock::time_point next_progress_{};  // when the next round of progress events may start
  bool stopping_ = false;
};
