#include "diff/hash/remote_digests.h"

#include "diff/remote/vault_store.h"

namespace {

constexpr int kDownloadAttempts = 3;
// Of those, how many may end with the service silent: a second silence is not worth a third wait.
constexpr int kSilentAttempts = 2;
// How often the wait for the file asked for shows its progress.
constexpr std::chrono::milliseconds kProgressWait{100};

// A final status or a file that changed gives the same answer however often it is asked.
bool WorthAnotherAttempt(DownloadFailure failure, int attempts, int silent) {
  if (attempts >= kDownloadAttempts) return false;
  if (failure == DownloadFailure::refused || failure == DownloadFailure::changed) return false;
  return failure != DownloadFailure::timed_out || silent < kSilentAttempts;
}

std::string FailureLine(const DownloadEvent& end, const std::string& path) {
  switch (end.failure) {
    case DownloadFailure::changed:
      return "remote file changed during the check: " + path + "\n";
    case DownloadFailure::refused:
      return "cannot hash " + path + ": the service answered " + std::to_string(end.status) + "\n";
    default:
      return "cannot hash " + path + "\n";
  }
}

}  // namespace

RemoteDigests::RemoteDigests(RemoteStore& store, RunContext& run, HashFilter::Hash kinds,
                             std::vector<const KumuloFileItem*> files, std::size_t ahead)
    : store_(store), run_(run), kinds_(kinds), ahead_(std::max<std::size_t>(ahead, 1)) {
  files_.resize(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) files_[i].item = files[i];
}

RemoteDigests::~RemoteDigests() {
  for (const auto& [ticket, index] : in_flight_) store_.Cancel(ticket);
}

bool RemoteDigests::IsNext(const KumuloFileItem& item) const {
  return next_ < files_.size() && files_[next_].item == &item;
}

void RemoteDigests::QueueAhead() {
  while (queued_ < files_.size() && queued_ <= next_ + ahead_) Start(queued_++);
}

void RemoteDigests::Start(std::size_t index) {
  Planned& file = files_[index];
  ++file.attempts;
  file.sink = std::make_unique<DigestSink>(kinds_, run_.hashing, file.item->size);
  in_flight_[store_.Queue(file.item->id, file.item->size, *file.sink)] = index;
}

// Takes the next event of any planned file: the progress of the file asked for goes to the run's
// progress line, an end settles its file or starts its next attempt.
void RemoteDigests::Pump(std::chrono::milliseconds wait) {
  const std::optional<DownloadEvent> event = store_.Next(wait);
  if (!event) return;
  const auto found = in_flight_.find(event->ticket);
  if (found == in_flight_.end()) return;
  const std::size_t index = found->second;
  if (!event->ended) {
    if (index == next_) run_.progress.Read(event->delivered);
    return;
  }
  in_flight_.erase(found);
  Ended(index, *event);
}

// A file taken whole keeps its hash text only; a failed attempt is followed by another while one
// is worth it.
void RemoteDigests::Ended(std::size_t index, const DownloadEvent& event) {
  Planned& file = files_[index];
  const bool current = index == next_;
  std::unique_ptr<DigestSink> sink = std::move(file.sink);
  if (event.failure == DownloadFailure::none) {
    if (current) run_.progress.Read(event.delivered);
    Show(file, {Line::Kind::chatter, "\ndone.\n"}, current);
    file.end = event;
    file.text = sink->Text();
    return;
  }
  Show(file, {Line::Kind::failure, "\ndownload failed. \n"}, current);
  if (event.failure == DownloadFailure::timed_out) ++file.silent;
  if (!WorthAnotherAttempt(event.failure, file.attempts, file.silent)) {
    file.end = event;
    return;
  }
  Start(index);
  Show(file, {Line::Kind::chatter, "download...\n"}, current);
}

// The lines of an attempt go out at once for the file asked for, and wait with the file otherwise.
void RemoteDigests::Show(Planned& file, Line line, bool current) {
  if (current) {
    Write(line);
  } else {
    file.shown.push_back(std::move(line));
  }
}

// The chatter only in a run that is not quiet.
void RemoteDigests::Write(const Line& line) {
  if (line.kind == Line::Kind::chatter) {
    run_.console.WriteChatter(line.text);
  } else {
    run_.console.WriteErr(line.text);
  }
}

std::optional<std::wstring> RemoteDigests::TakeNext() {
  QueueAhead();
  Planned& file = files_[next_];
  Console& console = run_.console;
  Write({Line::Kind::chatter, "download...\n"});
  for (const Line& line : file.shown) Write(line);
  file.shown.clear();
  while (!file.end) {
    console.FlushErr();  // before the wait, so that the lines so far show while it lasts
    Pump(kProgressWait);
  }
  std::optional<std::wstring> text = Outcome(file);
  ++next_;
  QueueAhead();
  return text;
}

// A digest that failed (a buffer that could not be had) is no digest either.
std::optional<std::wstring> RemoteDigests::Outcome(const Planned& file) {
  if (file.text) return file.text;
  const std::string path = WideChartoUTF8(ViewPath(file.item->namepath()));
  run_.console.ReportIncomplete(file.end->failure == DownloadFailure::none
                                    ? "cannot hash " + path + "\n"
                                    : FailureLine(*file.end, path));
  return std::nullopt;
}
