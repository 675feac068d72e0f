#include "api/transfer/download_engine.h"

#include <algorithm>

#include "api/http/content_range.h"
#include "api/http_client.h"

// One range that a worker fetches for a file.
struct DownloadEngine::Work {
  DownloadJob* job = nullptr;
  std::int64_t first = 0;
  std::int64_t last = 0;
  bool streaming = false;   // its bytes go straight to the sink: the worker holds the writer role
  std::vector<char> bytes;  // what arrived of a range fetched ahead
  std::int64_t arrived = 0;
  bool wrong = false;        // the reply was of another range
  bool redundant = false;    // the reply was the whole file, which this range could not take
  bool sink_failed = false;  // the sink refused bytes

  std::int64_t length() const { return last - first + 1; }
  // Where a request for the rest starts: streamed bytes are the sink's already.
  std::int64_t resume() const { return streaming ? first + arrived : first; }
};

namespace {

// A worker with nothing to do looks again at least this often, for ranges whose pause ended.
constexpr std::chrono::milliseconds kLookAgain{100};
// Progress events come at most this often.
constexpr std::chrono::milliseconds kProgressPeriod{100};

}  // namespace

DownloadEngine::DownloadEngine(EngineSettings settings, RangeConnections& connections)
    : settings_(settings), connections_(connections) {}

DownloadEngine::~DownloadEngine() {
  {
    Lock lock(mutex_);
    stopping_ = true;
    for (DownloadJob& job : jobs_) {
      for (RangeConnection* connection : job.fetching) connection->Abort();
    }
  }
  work_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

std::uint64_t DownloadEngine::Queue(std::string file_id, std::int64_t size, DownloadSink& sink) {
  Lock lock(mutex_);
  DownloadJob& job = jobs_.emplace_back();
  job.ticket = next_ticket_++;
  job.file_id = std::move(file_id);
  job.size = size;
  job.sink = &sink;
  if (size == 0) {
    End(job, DownloadFailure::none);
  } else if (unreachable_ >= settings_.connections) {
    End(job, DownloadFailure::other);
  } else {
    StartWorkerIfNeeded();
    work_.notify_one();
  }
  return job.ticket;
}

// Workers start as work comes, up to the budget of connections; one that finds nothing waits.
void DownloadEngine::StartWorkerIfNeeded() {
  const std::size_t live = workers_.size() - unreachable_;
  if (idle_ > 0 || live >= settings_.connections || stopping_) return;
  workers_.emplace_back(&DownloadEngine::WorkerLoop, this);
}

void DownloadEngine::WorkerLoop() {
  std::unique_ptr<RangeConnection> connection;
  Lock lock(mutex_);
  for (;;) {
    if (!connection) {
      lock.unlock();
      connection = connections_.Take();
      lock.lock();
    }
    std::optional<Work> work = TakeWork(lock);
    if (!work) break;
    if (!Fetch(*work, *connection, lock)) {
      LoseWorker();
      break;
    }
    if (!connection->Reusable()) connection.reset();
  }
  lock.unlock();
  if (connection && connection->Reusable()) connections_.Keep(std::move(connection));
}

std::optional<DownloadEngine::Work> DownloadEngine::TakeWork(Lock& lock) {
  for (;;) {
    if (stopping_) return std::nullopt;
    const Clock::time_point now = Clock::now();
    Clock::time_point next_due = now + kLookAgain;
    for (DownloadJob& job : jobs_) {
      if (job.ended()) continue;
      if (std::optional<Work> work = WorkOf(job, now, next_due)) {
        StartWorkerIfNeeded();  // more may be there for another worker
        return work;
      }
    }
    ++idle_;
    work_.wait_until(lock, next_due);
    --idle_;
  }
}

// The next range of `job` that a worker may fetch now: one to ask for again whose pause ended,
// else a new one within the file's window and the engine's budget of bytes that may wait. A range
// that starts where the sink stands, while no one writes to it, streams straight into it.
std::optional<DownloadEngine::Work> DownloadEngine::WorkOf(DownloadJob& job, Clock::time_point now,
                                                           Clock::time_point& next_due) {
  const auto take = [&](std::int64_t first, std::int64_t last) -> std::optional<Work> {
    const bool streaming = first == job.delivered && !job.writing;
    const std::int64_t length = last - first + 1;
    if (!streaming && (first - job.delivered >= settings_.window ||
                       waiting_ + length > settings_.waiting_bytes)) {
      return std::nullopt;
    }
    if (!job.started) {
      job.started = true;
      job.last_bytes = now;
      job.deadline = now + settings_.silence +
                     std::chrono::seconds(job.size / std::max<std::int64_t>(settings_.slowest_rate, 1));
    }
    if (streaming) {
      job.writing = true;
    } else {
      waiting_ += length;
    }
    ++job.held;
    Work work;
    work.job = &job;
    work.first = first;
    work.last = last;
    work.streaming = streaming;
    return work;
  };
  for (auto again = job.again.begin(); again != job.again.end(); ++again) {
    if (again->due > now) {
      next_due = std::min(next_due, again->due);
      continue;
    }
    if (std::optional<Work> work = take(again->first, again->last)) {
      job.again.erase(again);
      return work;
    }
  }
  if (job.handed >= job.size) return std::nullopt;
  const std::int64_t last = std::min(job.handed + settings_.range_size, job.size) - 1;
  std::optional<Work> work = take(job.handed, last);
  if (work) job.handed = last + 1;
  return work;
}

bool DownloadEngine::Fetch(Work& work, RangeConnection& connection, Lock& lock) {
  DownloadJob& job = *work.job;
  const ReplyHead head = [&](int status, const std::string& content_range) {
    Lock held(mutex_);
    if (job.ended()) return false;
    if (status == 200) {
      // The whole file instead of a range: taken by the writer while nothing was taken yet; the
      // ranges of the others are then no longer needed.
      if (!work.streaming || job.delivered != 0) return work.redundant = true, false;
      work.first = 0;
      work.last = job.size - 1;
      job.handed = job.size;
      job.whole_file = true;
      job.again.clear();
      return true;
    }
    if (status != 206) return false;
    const std::optional<ContentRange> range = ReadContentRange(content_range);
    if (range && range->total >= 0 && range->total != job.size) {
      End(job, DownloadFailure::changed);
      return false;
    }
    work.wrong = !range || range->first != work.first || range->last != work.last;
    return !work.wrong;
  };
  const BodyPieces pieces = [&](const char* data, std::size_t size) {
    if (work.arrived + static_cast<std::int64_t>(size) > work.length()) return work.wrong = true, false;
    if (work.streaming) {
      if (!job.sink->Write(data, size)) return work.sink_failed = true, false;
    } else {
      work.bytes.insert(work.bytes.end(), data, data + size);
    }
    Lock held(mutex_);
    work.arrived += static_cast<std::int64_t>(size);
    if (work.streaming) job.delivered += static_cast<std::int64_t>(size);
    job.last_bytes = Clock::now();
    return !job.ended();
  };
  if (!work.streaming) work.bytes.reserve(static_cast<std::size_t>(work.length()));
  job.fetching.insert(&connection);
  lock.unlock();
  const RangeReply reply = connection.Fetch(job.file_id, work.first, work.last, head, pieces);
  lock.lock();
  job.fetching.erase(&connection);
  Settle(work, reply, connection, lock);
  --job.held;
  return reply.outcome != RangeReply::Outcome::unreachable;
}

// The worker could not connect and ends; the range it had went back in Settle. When no worker is
// left that could connect, no file can be had.
void DownloadEngine::LoseWorker() {
  if (++unreachable_ < settings_.connections) {
    StartWorkerIfNeeded();
    return;
  }
  for (DownloadJob& job : jobs_) End(job, DownloadFailure::other);
}

void DownloadEngine::Settle(Work& work, const RangeReply& reply, RangeConnection& connection,
                            Lock& lock) {
  DownloadJob& job = *work.job;
  if (work.streaming) job.writing = false;
  if (!work.streaming) waiting_ -= work.length();
  if (work.sink_failed) End(job, DownloadFailure::other);
  if (!job.ended()) Judge(work, reply, connection, lock);
  if (!job.ended()) Drain(job, lock);
  if (job.ended()) ReportEnd(job);
  work_.notify_all();
}

void DownloadEngine::Judge(Work& work, const RangeReply& reply, RangeConnection& connection,
                           Lock& lock) {
  DownloadJob& job = *work.job;
  // The whole file comes on another connection: what became of this range no longer matters.
  if (job.whole_file && !work.streaming) return;
  const Clock::time_point now = Clock::now();
  switch (reply.outcome) {
    case RangeReply::Outcome::unreachable:
      job.again.push_front({work.resume(), work.last, now});
      return;
    case RangeReply::Outcome::failed:
    case RangeReply::Outcome::silent:
      return Failed(work);
    case RangeReply::Outcome::replied:
      break;
  }
  // A reply of the whole file to a range that could not take it: a failure of that range.
  if (work.redundant) return Failed(work);
  if (reply.status == 200 || reply.status == 206) {
    if (work.arrived == work.length() && (work.streaming || reply.complete)) return Took(work);
    // A whole reply of another range or length is wrong; one cut short leaves the rest to ask for.
    return work.wrong || reply.complete ? WrongReply(work) : Failed(work);
  }
  if (reply.status == 401 && !job.token_checked) {
    // A 401 may be a passing refusal of a token that still holds: asked once per file.
    job.token_checked = true;
    lock.unlock();
    const bool accepted = connection.TokenAccepted();
    lock.lock();
    if (accepted && !job.ended()) {
      job.again.push_front({work.resume(), work.last, now});
      return;
    }
  }
  if (HttpsClient::IsWorthRepeating(reply.status)) return Failed(work);
  End(job, DownloadFailure::refused, reply.status);
}

// No usable reply: the rest of the range is asked for again after the pause, until the file's
// budget of failures in a row runs out.
void DownloadEngine::Failed(Work& work) {
  DownloadJob& job = *work.job;
  if (++job.failures_in_a_row >= settings_.failures_in_a_row) {
    return End(job, DownloadFailure::other);
  }
  job.again.push_back({work.resume(), work.last, Clock::now() + settings_.retry_pause});
}

// A reply of another range or length is asked for again at once, until the file's budget of wrong
// replies runs out.
void DownloadEngine::WrongReply(Work& work) {
  DownloadJob& job = *work.job;
  if (++job.wrong_replies > settings_.wrong_replies) return End(job, DownloadFailure::other);
  job.again.push_front({work.resume(), work.last, Clock::now()});
}

// The range is the file's: streamed bytes are the sink's already, one fetched ahead waits among
// the file's parked ranges (its bytes counted as waiting) until the bytes before it are taken.
void DownloadEngine::Took(Work& work) {
  DownloadJob& job = *work.job;
  job.failures_in_a_row = job.wrong_replies = 0;
  if (work.streaming) return;
  waiting_ += work.length();
  job.parked[work.first] = std::move(work.bytes);
}

// Hands the parked ranges that continue the file to its sink, one writer at a time, outside the
// lock; the file is complete once the sink took its last byte.
void DownloadEngine::Drain(DownloadJob& job, Lock& lock) {
  while (!job.ended() && !job.writing && !job.parked.empty() &&
         job.parked.begin()->first <= job.delivered) {
    auto node = job.parked.extract(job.parked.begin());
    const std::vector<char>& bytes = node.mapped();
    const auto end = node.key() + static_cast<std::int64_t>(bytes.size());
    const std::int64_t skip = job.delivered - node.key();  // taken already from a whole file
    job.writing = true;
    lock.unlock();
    const bool taken = skip >= static_cast<std::int64_t>(bytes.size()) ||
                       job.sink->Write(bytes.data() + skip, bytes.size() - skip);
    lock.lock();
    job.writing = false;
    waiting_ -= static_cast<std::int64_t>(bytes.size());
    if (!taken) return End(job, DownloadFailure::other);
    job.delivered = std::max(job.delivered, end);
    job.last_bytes = Clock::now();
  }
  if (!job.ended() && job.delivered >= job.size) End(job, DownloadFailure::none);
}

// Ends the file: its connections at work stop at once, its parked ranges go. Its end is reported
// once no thread writes to its sink.
void DownloadEngine::End(DownloadJob& job, DownloadFailure failure, std::int32_t status) {
  if (job.ended()) return;
  job.outcome = failure;
  job.status = status;
  for (RangeConnection* connection : job.fetching) connection->Abort();
  for (const auto& [first, bytes] : job.parked) waiting_ -= static_cast<std::int64_t>(bytes.size());
  job.parked.clear();
  job.again.clear();
  ReportEnd(job);
}

void DownloadEngine::ReportEnd(DownloadJob& job) {
  if (job.writing || job.end_reported) return;
  job.end_reported = true;
  DownloadEvent event;
  event.ticket = job.ticket;
  event.delivered = job.delivered;
  event.ended = true;
  event.failure = *job.outcome;
  event.status = job.status;
  ends_.push_back(event);
  events_.notify_all();
}

// A file that started and got no byte for the silence, or that outlived its deadline, has timed
// out.
void DownloadEngine::CheckTimes(Clock::time_point now) {
  for (DownloadJob& job : jobs_) {
    if (!job.started || job.ended()) continue;
    if (now - job.last_bytes >= settings_.silence || now >= job.deadline) {
      End(job, DownloadFailure::timed_out);
    }
  }
}

// An end first; else the progress of a file whose sink took bytes since its last event, taking
// the files in turns.
std::optional<DownloadEvent> DownloadEngine::TakeEvent(Clock::time_point now) {
  if (!ends_.empty()) {
    const DownloadEvent event = ends_.front();
    ends_.pop_front();
    return event;
  }
  if (now < next_progress_) return std::nullopt;
  for (DownloadJob& job : jobs_) {
    if (job.ended() || job.delivered == job.progress_reported || job.ticket <= last_progress_) {
      continue;
    }
    job.progress_reported = job.delivered;
    last_progress_ = job.ticket;
    DownloadEvent event;
    event.ticket = job.ticket;
    event.delivered = job.delivered;
    return event;
  }
  // A round over every file is done: the next one starts after the period.
  last_progress_ = 0;
  next_progress_ = now + kProgressPeriod;
  return std::nullopt;
}

std::optional<DownloadEvent> DownloadEngine::Next(std::chrono::milliseconds wait) {
  Lock lock(mutex_);
  const Clock::time_point until = Clock::now() + wait;
  for (;;) {
    const Clock::time_point now = Clock::now();
    CheckTimes(now);
    std::erase_if(jobs_, [](const DownloadJob& job) { return job.done(); });
    if (std::optional<DownloadEvent> event = TakeEvent(now)) return event;
    if (now >= until) return std::nullopt;
    events_.wait_until(lock, std::min(until, now + kProgressPeriod));
  }
}
