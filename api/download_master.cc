#include "api/download_master.h"

#include <algorithm>
#include <charconv>
#include <iostream>
#include <optional>
#include <system_error>

#include "api/download_limit.h"

namespace {

std::int64_t ChunkCount(std::int64_t size) {
  return size / kDownloadChunk + (size % kDownloadChunk != 0 ? 1 : 0);
}

// The first and last byte that a Content-Range value "bytes first-last/total" names.
std::optional<std::pair<std::int64_t, std::int64_t>> NamedRange(const std::string& value) {
  constexpr std::string_view kUnit = "bytes ";
  if (!value.starts_with(kUnit)) return std::nullopt;
  const char* const end = value.data() + value.size();
  std::int64_t first = -1, last = -1;
  auto [after_first, first_error] = std::from_chars(value.data() + kUnit.size(), end, first);
  if (first_error != std::errc() || after_first == end || *after_first != '-') return std::nullopt;
  auto [after_last, last_error] = std::from_chars(after_first + 1, end, last);
  if (last_error != std::errc() || after_last == end || *after_last != '/') return std::nullopt;
  return std::make_pair(first, last);
}

// A 206 reply is the chunk only when it names exactly the range asked for and holds as many
// bytes: another part of the file with the right length would corrupt the output unseen.
bool RangeMatches(const threadwork& w) {
  const auto range = NamedRange(w.content_range);
  return static_cast<std::int64_t>(w.buf.size()) == w.len && range && range->first == w.offset &&
         range->second == w.offset + w.len - 1;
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

DownloadMaster::DownloadMaster(ConnectionPool& pool, std::ostream& out, std::int64_t wantSize,
                               Callback callback)
    : pool_(pool),
      output_(out),
      wantSize_(wantSize),
      callback_(callback),
      timings_(download_timings),
      limit_(static_cast<std::size_t>(std::max(maxdownloadthread, 1))) {}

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
  Report(next_);
  return true;
}

void DownloadMaster::CreateWorkers(const std::string& target, const std::string& token) {
  const auto count = std::min<std::int64_t>(ChunkCount(wantSize_), limit_);
  for (std::int64_t i = 0; i < count; ++i) {
    std::unique_ptr<HttpsClient> kept = pool_.Take();
    auto& w =
        workers_.emplace_back(kept ? std::make_unique<threadwork>(target, token, std::move(kept))
                                   : std::make_unique<threadwork>(target, token));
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
  next_start_ = last_event_ = Clock::now();
  StartDueWorker(next_start_);
  while (active_ > 0) {
    const auto signal = platform::WaitForAny(waitlist_, Until(NextWake()));
    const Clock::time_point now = Clock::now();
    if (signal == workers_.size()) return false;  // a worker used up its retries
    if (signal) {
      last_event_ = now;
      const Outcome outcome = Accept(*workers_[*signal]);
      if (outcome != Outcome::going_on) return outcome == Outcome::complete;
    } else if (now >= last_event_ + timings_.master_timeout) {
      StopAllAtOnce();
      return false;
    }
    StartDueWorker(now);
  }
  return next_ >= wantSize_;
}

void DownloadMaster::StartDueWorker(Clock::time_point now) {
  if (started_ == workers_.size() || next_ >= wantSize_ || now < next_start_) return;
  waiting_.push_back(workers_[started_++].get());
  next_start_ += timings_.stagger;
  last_event_ = now;
  Dispatch();
}

DownloadMaster::Clock::time_point DownloadMaster::NextWake() const {
  const Clock::time_point give_up = last_event_ + timings_.master_timeout;
  const bool may_start = started_ < workers_.size() && next_ < wantSize_;
  return may_start ? std::min(give_up, next_start_) : give_up;
}

DownloadMaster::Outcome DownloadMaster::Accept(threadwork& w) {
  return w.partial ? AcceptChunk(w) : AcceptWhole(w);
}

DownloadMaster::Outcome DownloadMaster::AcceptChunk(threadwork& w) {
  if (!RangeMatches(w)) {
    ReportMismatch(w);
    return Rerequest(w);
  }
  w.master_retry = threadwork::master_retrymax;
  if (!output_.Put(w.offset, w.buf)) {
    StopAllAtOnce();
    return Outcome::failed;
  }
  // A written chunk's memory goes at once, so that a worker holds only the chunk it fetches.
  std::vector<char>().swap(w.buf);
  progress_ = std::max(progress_, w.offset);
  Report(progress_);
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
  return Outcome::failed;
}

DownloadMaster::Outcome DownloadMaster::Rerequest(threadwork& w) {
  if (w.master_retry-- > 0) {
    w.readySlave.Set();
    return Outcome::going_on;
  }
  StopAllAtOnce();
  return Outcome::failed;
}

// Hands chunks to waiting workers. Output that cannot seek holds chunks that arrived early, so no
// more are handed out while as many are held as there are workers: memory stays bounded even when
// one chunk is slow.
void DownloadMaster::Dispatch() {
  while (!waiting_.empty() && next_ < wantSize_ && output_.HeldCount() < workers_.size()) {
    Assign(*waiting_.front());
    waiting_.pop_front();
  }
  if (next_ < wantSize_) return;
  for (threadwork* w : waiting_) {
    w->die.GiveUp();
    w->readySlave.Set();
  }
  waiting_.clear();
}

void DownloadMaster::Assign(threadwork& w) {
  w.offset = next_;
  w.len = std::min(kDownloadChunk, wantSize_ - next_);
  next_ += w.len;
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
