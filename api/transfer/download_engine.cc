#include "api/transfer/download_engine.h"

#include <algorithm>
#include <iostream>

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
  bool wrong = false;           // the reply was of another range or length
  std::int64_t announced = -1;  // the body length the reply announced, -1 for none
  std::string content_range;    // of a reply of 206
  bool redundant = false;       // the reply was the whole file, which this range could not take
  bool sink_failed = false;     // the sink refused bytes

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
  } else if (size < 0 || job.file_id.empty()) {
    End(job, DownloadFailure::other);
  } else {
    connect_failed_ = false;  // a new download tries to connect afresh
    StartWorkerIfNeeded();
    work_.notify_one();
  }
  return job.ticket;
}

// Workers start as work comes, up to the budget of connections; one that finds nothing waits.
// After a worker could not connect, no other starts while one is still at work.
void DownloadEngine::StartWorkerIfNeeded() {
  if (stopping_ || idle_ > 0 || live_ >= settings_.connections || (connect_failed_ && live_ > 0)) {
    return;
  }
  workers_.emplace_back(&DownloadEngine::WorkerLoop, this);
  ++live_;
}

// A worker takes a connection when it has work and none, and gives it back to the pool while it
// has no work, so that connections idle too long are closed there.
void DownloadEngine::WorkerLoop() {
  std::unique_ptr<RangeConnection> connection;
  Lock lock(mutex_);
  while (std::optional<Work> work = TakeWork(lock, connection)) {
    if (!connection) {
      lock.unlock();
      connection = connections_.Take();
      lock.lock();
    }
    const bool reached = Fetch(*work, *connection, lock);
    if (!connection->Reusable()) connection.reset();
    if (!reached) return LoseWorker();
  }
  --live_;
}

std::optional<DownloadEngine::Work> DownloadEngine::TakeWork(
    Lock& lock, std::unique_ptr<RangeConnection>& connection) {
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
    if (connection) {
      lock.unlock();
      if (connection->Reusable()) connections_.Keep(std::move(connection));
      connection.reset();
      lock.lock();
      continue;  // work may have come meanwhile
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
      const std::chrono::duration<double> slowest(
          static_cast<double>(job.size) / std::max<std::int64_t>(settings_.slowest_rate, 1));
      job.deadline = now + settings_.silence + std::chrono::duration_cast<Clock::duration>(slowest);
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
    if (!streaming) work.bytes = TakeBuffer(length);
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

// Judges a reply's head. A reply of 206 is the range only when it names the range asked for with
// the file's size and announces the range's length (or none); another total size means that the
// file changed. A reply of 200 is the whole file, taken by a range that streams from its start
// when it announces the file's size (or none).
bool DownloadEngine::TakeHead(Work& work, int status, const std::string& content_range,
                              std::int64_t length) {
  DownloadJob& job = *work.job;
  Lock held(mutex_);
  if (job.ended()) return false;
  work.announced = length;
  if (status == 200) {
    if (!work.streaming || job.delivered != 0) return work.redundant = true, false;
    if (length >= 0 && length != job.size) return work.wrong = true, false;
    work.first = 0;
    work.last = job.size - 1;
    job.handed = job.size;
    job.whole_file = true;  // the ranges of the others are no longer needed
    job.again.clear();
    return true;
  }
  if (status != 206) return false;
  work.content_range = content_range;
  const std::optional<ContentRange> range = ReadContentRange(content_range);
  if (range && range->total >= 0 && range->total != job.size) {
    End(job, DownloadFailure::changed);
    return false;
  }
  work.wrong = !range || range->first != work.first || range->last != work.last ||
               (length >= 0 && length != work.length());
  return !work.wrong;
}

// Takes a piece of a body: straight into the sink for a range that streams, else into the
// range's buffer. False stops the body: more bytes than the range holds, a sink that refused
// them, or a file that ended meanwhile.
bool DownloadEngine::TakePiece(Work& work, const char* data, std::size_t size) {
  DownloadJob& job = *work.job;
  if (work.arrived + static_cast<std::int64_t>(size) > work.length()) {
    return work.wrong = true, false;
  }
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
}

bool DownloadEngine::Fetch(Work& work, RangeConnection& connection, Lock& lock) {
  DownloadJob& job = *work.job;
  const ReplyHead head = [&](int status, const std::string& content_range, std::int64_t length) {
    return TakeHead(work, status, content_range, length);
  };
  const BodyPieces pieces = [&](const char* data, std::size_t size) {
    return TakePiece(work, data, size);
  };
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
// left, no file can be had.
void DownloadEngine::LoseWorker() {
  connect_failed_ = true;
  if (--live_ > 0) return;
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
  GiveBack(std::move(work.bytes));  // unless it was parked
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
    // Bytes of a wrong reply that went to the sink cannot be taken back.
    if (work.wrong && work.streaming && work.arrived > 0) return End(job, DownloadFailure::other);
    // One cut short leaves the rest to ask for; a whole reply of another range or length is wrong.
    if (!work.wrong && !reply.complete) return Failed(work);
    if (reply.status == 206) ReportMismatch(work);
    return WrongReply(work);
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

// "206 unmatch offset:FIRST want:LENGTH ret:LENGTH OF THE REPLY ", with "range:" and the
// Content-Range when the lengths agree: then the reply named another range.
void DownloadEngine::ReportMismatch(const Work& work) {
  const std::int64_t length = work.announced >= 0 ? work.announced : work.arrived;
  std::cerr << "206 unmatch offset:" << work.first << " want:" << work.length() << " ret:" << length
            << " ";
  if (length == work.length()) std::cerr << "range:" << work.content_range;
  std::cerr << std::endl;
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
    GiveBack(std::move(node.mapped()));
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
  for (auto& [first, bytes] : job.parked) {
    waiting_ -= static_cast<std::int64_t>(bytes.size());
    GiveBack(std::move(bytes));
  }
  job.parked.clear();
  job.again.clear();
  ReportEnd(job);
}

// A buffer for a range fetched ahead: one kept from an earlier range of the full range size, else a
// new one of the range's length.
std::vector<char> DownloadEngine::TakeBuffer(std::int64_t length) {
  if (length == settings_.range_size && !spare_buffers_.empty()) {
    std::vector<char> bytes = std::move(spare_buffers_.back());
    spare_buffers_.pop_back();
    return bytes;
  }
  std::vector<char> bytes;
  bytes.reserve(static_cast<std::size_t>(length));
  return bytes;
}

// Buffers of the full range size are kept for the next ranges: one range after another, the
// allocator would otherwise leave freed ranges spread over its threads' arenas, and the resident
// memory would grow well beyond the bytes that wait. At most as many are kept as the budget of
// waiting bytes holds.
void DownloadEngine::GiveBack(std::vector<char> bytes) {
  const auto full = static_cast<std::size_t>(settings_.range_size);
  const auto most = static_cast<std::size_t>(settings_.waiting_bytes / settings_.range_size);
  if (bytes.capacity() != full || spare_buffers_.size() >= most) return;
  bytes.clear();
  spare_buffers_.push_back(std::move(bytes));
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
// the files in turns. With `only` set, the events of that download alone.
std::optional<DownloadEvent> DownloadEngine::TakeEvent(Clock::time_point now, std::uint64_t only) {
  const auto end = std::find_if(ends_.begin(), ends_.end(), [only](const DownloadEvent& event) {
    return only == 0 || event.ticket == only;
  });
  if (end != ends_.end()) {
    const DownloadEvent event = *end;
    ends_.erase(end);
    return event;
  }
  if (now < next_progress_) return std::nullopt;
  for (DownloadJob& job : jobs_) {
    if (job.ended() || job.delivered == job.progress_reported || job.ticket <= last_progress_ ||
        (only != 0 && job.ticket != only)) {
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

std::optional<DownloadEvent> DownloadEngine::Next(std::chrono::milliseconds wait,
                                                  std::uint64_t only) {
  Lock lock(mutex_);
  const Clock::time_point until = Clock::now() + wait;
  for (;;) {
    const Clock::time_point now = Clock::now();
    CheckTimes(now);
    std::erase_if(jobs_, [](const DownloadJob& job) { return job.done(); });
    if (jobs_.empty()) spare_buffers_.clear();  // nothing to fetch: their memory goes back
    if (std::optional<DownloadEvent> event = TakeEvent(now, only)) return event;
    if (now >= until) return std::nullopt;
    events_.wait_until(lock, std::min(until, now + kProgressPeriod));
  }
}

void DownloadEngine::Cancel(std::uint64_t ticket) {
  Lock lock(mutex_);
  const auto job = std::find_if(jobs_.begin(), jobs_.end(),
                                [ticket](const DownloadJob& job) { return job.ticket == ticket; });
  if (job != jobs_.end()) {
    End(*job, DownloadFailure::other);
    // A write under way ends first; its end is reported then, and forgotten below.
    events_.wait(lock, [&] { return !job->writing; });
    job->end_reported = true;
  }
  std::erase_if(ends_, [ticket](const DownloadEvent& end) { return end.ticket == ticket; });
}
