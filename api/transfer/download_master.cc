#include "api/transfer/download_master.h"

#include <algorithm>
#include <charconv>
#include <iostream>
#include <optional>
#include <system_error>

namespace {

// What a Content-Range value "bytes first-last/total" states; total is -1 when it is "*".
struct NamedRange {
  std::int64_t first = -1, last = -1, total = -1;
};

std::optional<NamedRange> ReadContentRange(const std::string& value) {
  constexpr std::string_view kUnit = "bytes ";
  if (!value.starts_with(kUnit)) return std::nullopt;
  const char* const end = value.data() + value.size();
  NamedRange range;
  auto [after_first, first_error] = std::from_chars(value.data() + kUnit.size(), end, range.first);
  if (first_error != std::errc() || after_first == end || *after_first != '-') return std::nullopt;
  auto [after_last, last_error] = std::from_chars(after_first + 1, end, range.last);
  if (last_error != std::errc() || after_last == end || *after_last != '/') return std::nullopt;
  if (std::string_view(after_last + 1, end) == "*") return range;
  auto [after_total, total_error] = std::from_chars(after_last + 1, end, range.total);
  if (total_error != std::errc() || after_total != end) return std::nullopt;
  return range;
}

// A 206 reply is the chunk only when it names exactly the range asked for and holds as many
// bytes: another part of the file with the right length would corrupt the output unseen.
bool RangeMatches(const threadwork& w, const std::optional<NamedRange>& range) {
  return static_cast<std::int64_t>(w.buf.size()) == w.len && range && range->first == w.offset &&
         range->last == w.offset + w.len - 1;
}

void ReportMismatch(const threadwork& w) {
  std::cerr << "206 unmatch offset:" << w.offset << " want:" << w.len << " ret:" << w.buf.size()
            << " ";
  if (static_cast<std::int64_t>(w.buf.size()) == w.len) std::cerr << "range:" << w.content_range;
  std::cerr << std::endl;
}

std::chrono::milliseconds Until(std::chrono::steady_clock::time_point when) {
  const auto left = when - std::chrono::steady_clock::now();
  return std::max(std::chrono::ceil<std::chrono::milliseconds>(left), std::chrono::milliseconds(0));
}

}  // namespace

DownloadMaster::DownloadMaster(const ClientSettings& settings, ConnectionPool& pool,
                               std::ostream& out, std::int64_t wantSize, Callback callback,
                               std::function<bool()> token_accepted)
    : settings_(settings),
      pool_(pool),
      output_(out),
      wantSize_(wantSize),
      callback_(callback),
      token_accepted_(std::move(token_accepted)),
      timings_(settings.download_timings),
      limit_(static_cast<std::size_t>(std::max(settings.download_limit, 1))),
      range_size_(std::max<std::int64_t>(settings.download_range_size, 1)) {}

DownloadMaster::~DownloadMaster() {
  for (auto& w : workers_) {
    w->die.GiveUp();
    w->readySlave.Set();
  }
  for (std::thread& thread : threads_) thread.join();
  // In reverse, so that the next download's first worker gets this one's first connection.
  for (auto w = workers_.rbegin(); w != workers_.rend(); ++w) {
    if (std::unique_ptr<HttpsClient> connection = (*w)->ReleaseConnection()) {
      pool_.GiveBack(std::move(connection), limit_);
    }
    (*w)->Dispose();
  }
}

bool DownloadMaster::Run(const std::string& target, const std::string& token) {
  CreateWorkers(target, token);
  if (!StartThreads() || !Collect()) return false;
  failure_ = Failure::none;
  Report(next_);
  return true;
}

void DownloadMaster::CreateWorkers(const std::string& target, const std::string& token) {
  const auto count = std::min<std::int64_t>(RangeCount(), limit_);
  for (std::int64_t i = 0; i < count; ++i) {
    std::unique_ptr<HttpsClient> kept = pool_.Take();
    auto& w = workers_.emplace_back(
        kept ? std::make_unique<threadwork>(target, token, std::move(kept), settings_)
             : std::make_unique<threadwork>(target, token, settings_));
    w->die.Hold();
    w->failDownload = &failDownload_;
    waitlist_.push_back(&w->readyMaster);
  }
  waitlist_.push_back(&failDownload_);
}

bool DownloadMaster::StartThreads() {
  try {
    for (auto& w : workers_) threads_.emplace_back(&threadwork::DoWork, w.get());
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

// The first worker starts at once and each further one a stagger later, while chunks remain;
// meanwhile every result is taken in as it comes and its worker gets the next chunk at once.
bool DownloadMaster::Collect() {
  const Clock::time_point start = Clock::now();
  next_start_ = last_bytes_ = start;
  const double slowest =
      timings_.slowest_rate > 0 ? static_cast<double>(wantSize_) / timings_.slowest_rate : 0;
  deadline_ = start + timings_.master_timeout +
              std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(slowest));
  StartDueWorker(start);
  while (active_ > 0 || !returned_.empty() || next_ < wantSize_) {
    const auto signal = platform::WaitForAny(waitlist_, Until(NextWake()));
    const Clock::time_point now = Clock::now();
    Outcome outcome = Outcome::going_on;
    if (signal == workers_.size()) {
      outcome = Fail(Failure::other);  // a worker used up its retries
    } else if (signal) {
      outcome = Accept(*workers_[*signal]);
    }
    if (outcome == Outcome::going_on) outcome = CheckTime(now);
    if (outcome != Outcome::going_on) return outcome == Outcome::complete;
    StartDueWorker(now);
  }
  return true;
}

void DownloadMaster::StartDueWorker(Clock::time_point now) {
  const bool work_left = next_ < wantSize_ || !returned_.empty();
  if (started_ == workers_.size() || !work_left || now < next_start_) return;
  waiting_.push_back(workers_[started_++].get());
  next_start_ += timings_.stagger;
  last_bytes_ = now;  // a new connection gets the whole time-out for its first bytes
  Dispatch();
}

// Wakes for the next worker's start, and often enough to see whether bytes still arrive.
DownloadMaster::Clock::time_point DownloadMaster::NextWake() const {
  const auto look = std::min<Clock::duration>(std::chrono::seconds(1), timings_.master_timeout / 4);
  Clock::time_point wake =
      std::min({Clock::now() + look, deadline_, last_bytes_ + timings_.master_timeout});
  const bool may_start = started_ < workers_.size() && (next_ < wantSize_ || !returned_.empty());
  return may_start ? std::min(wake, next_start_) : wake;
}

// A connection that receives bytes is alive, however slowly they come; the download ends when
// none arrive on any connection for the time-out, or when the file takes longer than a file of
// its size may.
DownloadMaster::Outcome DownloadMaster::CheckTime(Clock::time_point now) {
  const std::uint64_t bytes = BytesReceived();
  if (bytes != bytes_seen_) {
    bytes_seen_ = bytes;
    last_bytes_ = now;
  }
  if (now < deadline_ && now < last_bytes_ + timings_.master_timeout) return Outcome::going_on;
  StopAllAtOnce();
  return Fail(Failure::timed_out);
}

std::uint64_t DownloadMaster::BytesReceived() const {
  std::uint64_t bytes = 0;
  for (const auto& w : workers_) bytes += w->ReceivedBytes();
  return bytes;
}

DownloadMaster::Outcome DownloadMaster::Accept(threadwork& w) {
  if (w.unreachable) return LoseWorker(w);
  if (w.refused != 0) return Refused(w);
  return w.partial ? AcceptChunk(w) : AcceptWhole(w);
}

DownloadMaster::Outcome DownloadMaster::AcceptChunk(threadwork& w) {
  const std::optional<NamedRange> range = ReadContentRange(w.content_range);
  if (range && range->total >= 0 && range->total != wantSize_) {
    StopAllAtOnce();
    return Fail(Failure::changed);
  }
  if (!RangeMatches(w, range)) {
    ReportMismatch(w);
    return Rerequest(w);
  }
  w.master_retry = threadwork::master_retrymax;
  if (!output_.Put(w.offset, w.buf)) {
    StopAllAtOnce();
    return Fail(Failure::other);
  }
  // A written chunk's memory goes at once, so that a worker holds only the chunk it fetches.
  std::vector<char>().swap(w.buf);
  progress_ = std::max(progress_, w.offset);
  Report(progress_);
  outstanding_.erase(outstanding_.find(w.offset));
  --active_;
  waiting_.push_back(&w);
  Dispatch();
  return Outcome::going_on;
}

// The service sent the whole file instead of a range: it completes the download when it has the
// expected size, and is never written otherwise.
DownloadMaster::Outcome DownloadMaster::AcceptWhole(threadwork& w) {
  if (static_cast<std::int64_t>(w.buf.size()) != wantSize_) return Rerequest(w);
  next_ = wantSize_;
  if (output_.Put(0, w.buf)) return Outcome::complete;
  StopAllAtOnce();
  return Fail(Failure::other);
}

// A 401 may be a passing refusal of a token that still holds: once per download the token is
// checked with a profile request, and when the service accepts it the range is asked for again.
DownloadMaster::Outcome DownloadMaster::Refused(threadwork& w) {
  if (w.refused == 401 && !token_checked_) {
    token_checked_ = true;
    if (token_accepted_ && token_accepted_()) {
      w.readySlave.Set();
      return Outcome::going_on;
    }
  }
  refused_status_ = w.refused;
  StopAllAtOnce();
  return Fail(Failure::refused);
}

// The worker could not connect and has ended; its range goes to the next free worker.
DownloadMaster::Outcome DownloadMaster::LoseWorker(threadwork& w) {
  outstanding_.erase(outstanding_.find(w.offset));
  --active_;
  returned_.push_back({w.offset, w.len});
  if (++lost_ == workers_.size()) return Fail(Failure::other);
  Dispatch();
  return Outcome::going_on;
}

DownloadMaster::Outcome DownloadMaster::Rerequest(threadwork& w) {
  if (w.master_retry-- > 0) {
    w.readySlave.Set();
    return Outcome::going_on;
  }
  StopAllAtOnce();
  return Fail(Failure::other);
}

DownloadMaster::Outcome DownloadMaster::Fail(Failure failure) {
  failure_ = failure;
  return Outcome::failed;
}

// Hands chunks to waiting workers, ranges given back first, within the window (MayHandOut).
void DownloadMaster::Dispatch() {
  while (!waiting_.empty() && MayHandOut()) {
    Assign(*waiting_.front());
    waiting_.pop_front();
  }
  if (next_ < wantSize_ || !returned_.empty()) return;
  for (threadwork* w : waiting_) {
    w->die.GiveUp();
    w->readySlave.Set();
  }
  waiting_.clear();
}

// Chunks that arrive ahead of the first one still missing wait for it (in the hashing stream's
// slots, or here when the output cannot seek), so no chunk is handed out that starts more than
// one chunk per worker, plus one, beyond it: a late first chunk cannot make memory grow with
// the file.
bool DownloadMaster::MayHandOut() const {
  if (!returned_.empty()) return true;
  if (next_ >= wantSize_) return false;
  const std::int64_t first_missing = outstanding_.empty() ? next_ : *outstanding_.begin();
  return next_ - first_missing < static_cast<std::int64_t>(limit_ + 1) * range_size_;
}

void DownloadMaster::Assign(threadwork& w) {
  if (!returned_.empty()) {
    w.offset = returned_.front().offset;
    w.len = returned_.front().len;
    returned_.pop_front();
  } else {
    w.offset = next_;
    w.len = std::min(range_size_, wantSize_ - next_);
    next_ += w.len;
  }
  outstanding_.insert(w.offset);
  ++active_;
  w.readySlave.Set();
}

void DownloadMaster::StopAllAtOnce() {
  for (auto& w : workers_) {
    w->die.GiveUp();
    w->readySlave.Set();
    w->Abort();
  }
}

void DownloadMaster::Report(std::int64_t value) const {
  if (callback_) callback_(value);
}

std::int64_t DownloadMaster::RangeCount() const {
  return wantSize_ / range_size_ + (wantSize_ % range_size_ != 0 ? 1 : 0);
}
