// The download engine over connections of this file's own: files held in memory, replies shaped by
// each test, and requests that can be held until a test lets them go.
#include "api/transfer/download_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// One request as the service saw it.
struct Request {
  std::string file_id;
  std::int64_t first = 0;
  // The last byte belongs to the range: 0 to 9,999 is 10,000 bytes.
  std::int64_t last = 0;
};

// How the service answers one request; the default is the range asked for.
struct Answer {
  RangeReply::Outcome outcome = RangeReply::Outcome::replied;
  int status = 206;
  std::int64_t first = -1;  // the range the reply names; -1: the one asked for
  std::int64_t last = -1;
  std::int64_t total = -1;      // the total size it states; -1: the file's
  std::int64_t cut_after = -1;  // bytes of the body that arrive before the connection fails
  bool hold = false;            // wait until Release() or an abort before answering
};

// Files in memory behind a budget-checking set of connections. Any thread.
class MemoryService : public RangeConnections {
 public:
  using Plan = std::function<Answer(const Request&, int nth)>;  // nth request of that file, from 0

  // These four setters take no lock, so a test calls them before it queues its first download.
  void AddFile(const std::string& id, std::string bytes) { files_[id] = std::move(bytes); }
  void SetPlan(Plan plan) { plan_ = std::move(plan); }
  void SetTokenAccepted(bool accepted) { token_accepted_ = accepted; }
  void SetUnreachable() { unreachable_ = true; }

  std::unique_ptr<RangeConnection> Take() override;
  void Keep(std::unique_ptr<RangeConnection> connection) override {
    // Take() takes from the back as well, so the connection kept last is the first to be used
    // again.
    std::lock_guard lock(mutex_);
    kept_.push_back(std::move(connection));
  }

  // Lets held requests answer.
  void Release() {
    std::lock_guard lock(mutex_);
    // This stays set: a request that is to be held after Release() answers without waiting.
    released_ = true;
    changed_.notify_all();
  }
  // Waits until `count` requests are held.
  void WaitForHeld(int count) {
    std::unique_lock lock(mutex_);
    // held_ counts the requests held so far and does not go down when they answer, so `count` is a
    // total since the service was made.
    changed_.wait(lock, [&] { return held_ >= count; });
  }

  int most_at_once() const { return most_at_once_; }
  int connections_made() const { return made_; }
  int token_checks() const { return token_checks_; }
  std::vector<Request> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  class Connection;
  friend class Connection;

  RangeReply Serve(Connection& connection, const Request& request, const ReplyHead& head,
                   const BodyPieces& pieces);

  std::map<std::string, std::string> files_;
  // Without a plan of the test's own, a request gets a 206 with exactly the range it asked for.
  Plan plan_ = [](const Request&, int) { return Answer(); };
  bool token_accepted_ = true;
  bool unreachable_ = false;

  // Mutable because requests() is const and still has to lock it.
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Request> requests_;
  // Requests served so far by file id; an id not seen yet starts at 0, which gives a plan its
  // `nth`.
  std::map<std::string, int> per_file_;
  int at_once_ = 0;
  int most_at_once_ = 0;
  int made_ = 0;
  std::vector<std::unique_ptr<RangeConnection>> kept_;
  int held_ = 0;
  int token_checks_ = 0;
  bool released_ = false;
};

// Hands its requests to the service's Serve and keeps the two flags that decide whether it can be
// used again. It refers to the service, which must outlive it.
class MemoryService::Connection : public RangeConnection {
 public:
  explicit Connection(MemoryService& service) : service_(service) {}

  RangeReply Fetch(const std::string& file_id, std::int64_t first, std::int64_t last,
                   const ReplyHead& head, const BodyPieces& pieces) override {
    return service_.Serve(*this, {file_id, first, last}, head, pieces);
  }
  bool TokenAccepted() override {
    std::lock_guard lock(service_.mutex_);
    ++service_.token_checks_;
    return service_.token_accepted_;
  }
  void Abort() override {
    // The flag is set under the mutex that a held request waits with, so the wake-up cannot fall
    // between that request's check and its sleep.
    std::lock_guard lock(service_.mutex_);
    aborted_ = true;
    service_.changed_.notify_all();
  }
  bool Reusable() const override { return !aborted_ && whole_; }

  bool aborted_ = false;  // under the service's lock
  // False after a body that broke off, whether by plan, by abort or because the receiver refused a
  // piece; such a connection is not reusable.
  bool whole_ = true;

 private:
  MemoryService& service_;
};

std::unique_ptr<RangeConnection> MemoryService::Take() {
  std::lock_guard lock(mutex_);
  if (!kept_.empty()) {
    std::unique_ptr<RangeConnection> connection = std::move(kept_.back());
    kept_.pop_back();
    return connection;
  }
  // Counts new connections and not those handed out again, which is what connections_made() is
  // compared with the budget for.
  ++made_;
  return std::make_unique<Connection>(*this);
}

// Records the request, asks the plan for an answer and waits if told to, all under the lock; then
// sends the reply with the lock released. The engine's callbacks thus run while other connections
// can be served, and may themselves lead to calls that need the lock.
RangeReply MemoryService::Serve(Connection& connection, const Request& request,
                                const ReplyHead& head, const BodyPieces& pieces) {
  std::unique_lock lock(mutex_);
  // Comes before the request is recorded, so an unreachable service logs nothing and asks no plan.
  if (unreachable_) return {RangeReply::Outcome::unreachable};
  requests_.push_back(request);
  // The plan runs with the mutex held, so it must not call the service's locking methods, such as
  // requests() or Release(). The count is raised after it is read: a file's first request is
  // number 0.
  const Answer answer = plan_(request, per_file_[request.file_id]++);
  most_at_once_ = std::max(most_at_once_, ++at_once_);
  if (answer.hold) {
    ++held_;
    changed_.notify_all();
    // Waiting gives the lock up, so other requests are served meanwhile. An abort of this
    // connection ends the wait as well as Release(), or an engine could not get rid of a held
    // request.
    changed_.wait(lock, [&] { return released_ || connection.aborted_; });
  }
  --at_once_;
  // An abort outranks the planned answer: a held request that was to succeed reports a failure
  // once its connection is aborted.
  if (connection.aborted_ || answer.outcome != RangeReply::Outcome::replied) {
    connection.whole_ = false;
    return {connection.aborted_ ? RangeReply::Outcome::failed : answer.outcome};
  }
  const std::string& file = files_.at(request.file_id);
  const auto size = static_cast<std::int64_t>(file.size());
  // A plan can name another range than the one asked for. The body below is cut from the range
  // named, so header and bytes agree with each other but not with the request.
  std::int64_t first = answer.first >= 0 ? answer.first : request.first;
  std::int64_t last = answer.last >= 0 ? answer.last : request.last;
  // A 200 carries the whole file, whatever range was asked for.
  if (answer.status == 200) first = 0, last = size - 1;
  // For the first range of a file of 45,678 bytes this is "bytes 0-9999/45678".
  const std::string range = "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" +
                            std::to_string(answer.total >= 0 ? answer.total : size);
  lock.unlock();
  RangeReply reply{RangeReply::Outcome::replied, answer.status};
  // substr stops at the end of the file, so a range that reaches past it yields a shorter body.
  std::string body = file.substr(first, last - first + 1);
  // The receiver can turn the reply down on its head alone; no byte of the body is then handed
  // over. Only a 206 names a range.
  if (!head(answer.status, answer.status == 206 ? range : "", -1)) {
    reply.complete = true;  // the body is left on a connection that can serve again
    return reply;
  }
  if (answer.cut_after >= 0) body.resize(answer.cut_after);
  // In pieces, as a connection delivers them.
  for (std::size_t at = 0; at < body.size(); at += 1000) {
    // A body of 2,345 bytes comes as 1,000, 1,000 and 345. When the receiver refuses a piece, the
    // rest stays unread, so the connection cannot serve another request.
    if (!pieces(body.data() + at, std::min<std::size_t>(1000, body.size() - at))) {
      connection.whole_ = false;
      return reply;
    }
  }
  // A planned cut delivers its bytes first and then counts as a broken connection.
  reply.complete = answer.cut_after < 0;
  connection.whole_ = reply.complete;
  return reply;
}

// Collects a file's bytes; can refuse them from a given count on.
class StringSink : public DownloadSink {
 public:
  bool Write(const char* data, std::size_t size) override {
    // A piece that would go past the limit is refused as a whole: with a limit of 25,000 and
    // 24,500 bytes held, a piece of 1,000 leaves the sink at 24,500.
    if (refuse_after_ >= 0 && static_cast<std::int64_t>(bytes.size() + size) > refuse_after_) {
      return false;
    }
    bytes.append(data, size);
    return true;
  }
  void RefuseAfter(std::int64_t count) { refuse_after_ = count; }

  std::string bytes;

 private:
  std::int64_t refuse_after_ = -1;
};

std::string FileOf(std::size_t size, char seed) {
  std::string bytes(size, '\0');
  // i * 7 alone would repeat every 256 bytes; i / 251 shifts the pattern along the file. Byte
  // 10,000 is 151 above byte 0, modulo 256, so a range of 10,000 bytes in the wrong place shows.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i * 7 + i / 251);
  return bytes;
}

// Ranges of 10,000 bytes make four to a window, so files of a few ten thousand bytes already meet
// the limits. The silence allowed is longer than the 5 s WaitForEnds waits for an event, so a
// stuck download shows as a missing event; the test of silence sets a shorter one.
EngineSettings SmallSettings() {
  EngineSettings settings;
  settings.connections = 4;
  settings.range_size = 10'000;
  settings.window = 40'000;
  settings.waiting_bytes = 60'000;
  settings.retry_pause = 1ms;
  settings.silence = 10s;
  return settings;
}

// Every request for the file f0 waits until the test lets it go; the others are answered.
MemoryService::Plan HoldingTheFirstFile() {
  return [](const Request& request, int) { return Answer{.hold = request.file_id == "f0"}; };
}

// The ends of every queued download, by ticket, in the order they came.
struct Ends {
  std::vector<std::uint64_t> order;
  std::map<std::uint64_t, DownloadEvent> by_ticket;
};

// Takes events until `count` downloads have ended and drops progress events on the way. Events
// taken are gone, so a second call goes on where the first stopped. When none comes in time it
// returns the ends it has, and a caller's lookup of a missing ticket by at() throws.
Ends WaitForEnds(DownloadEngine& engine, std::size_t count) {
  Ends ends;
  while (ends.order.size() < count) {
    std::optional<DownloadEvent> event = engine.Next(5s);
    if (!event) {
      ADD_FAILURE() << "no event within 5 s";
      break;
    }
    if (!event->ended) continue;
    // Checked before the entry is written, as the assignment below would hide a second end.
    EXPECT_EQ(ends.by_ticket.count(event->ticket), 0u) << "a second end of " << event->ticket;
    ends.order.push_back(event->ticket);
    ends.by_ticket[event->ticket] = *event;
  }
  return ends;
}

// The service, contents and sinks belong to the fixture and the engine to the test's body, so the
// engine is destroyed first, while everything its threads use still exists.
class Engine : public testing::Test {
 protected:
  // Files of these sizes ("f0", "f1", ...) on the service, each with a sink of its own.
  void AddFiles(const std::vector<std::size_t>& sizes) {
    // Names count from f0 in every call, so a test adds its files in a single call.
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      files_.push_back(FileOf(sizes[i], static_cast<char>('a' + i)));
      service_.AddFile("f" + std::to_string(i), files_.back());
      // Held by pointer so that a sink keeps its address when the vector grows; the engine is
      // given a reference to it.
      sinks_.push_back(std::make_unique<StringSink>());
    }
  }
  // Queues every file added, in order.
  std::vector<std::uint64_t> QueueAll(DownloadEngine& engine) {
    // Ticket i belongs to file i, which lets the tests index files, sinks and tickets alike.
    std::vector<std::uint64_t> tickets;
    for (std::size_t i = 0; i < files_.size(); ++i) {
      tickets.push_back(engine.Queue("f" + std::to_string(i),
                                     static_cast<std::int64_t>(files_[i].size()), *sinks_[i]));
    }
    return tickets;
  }
  std::vector<std::uint64_t> QueueFiles(DownloadEngine& engine,
                                        const std::vector<std::size_t>& sizes) {
    AddFiles(sizes);
    return QueueAll(engine);
  }

  MemoryService service_;
  std::vector<std::string> files_;
  std::vector<std::unique_ptr<StringSink>> sinks_;
};

TEST_F(Engine, ManyFilesArriveWholeAndInOrderWithinTheBudgetOfConnections) {
  DownloadEngine engine(SmallSettings(), service_);
  // Sizes around the borders: none, one byte less than a range, exactly one, one byte more, a full
  // window of 40,000, and 123,457, which takes twelve full ranges and one of 3,457.
  const std::vector<std::size_t> sizes = {0, 1, 9'999, 10'000, 10'001, 95'003, 3, 40'000, 123'457};
  const std::vector<std::uint64_t> tickets = QueueFiles(engine, sizes);
  const Ends ends = WaitForEnds(engine, sizes.size());
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const DownloadEvent& end = ends.by_ticket.at(tickets[i]);
    EXPECT_EQ(end.failure, DownloadFailure::none) << "file " << i;
    EXPECT_EQ(end.delivered, static_cast<std::int64_t>(sizes[i]));
    // EXPECT_TRUE keeps a mismatch from printing both contents, as EXPECT_EQ would.
    EXPECT_TRUE(sinks_[i]->bytes == files_[i]) << "file " << i;
  }
  EXPECT_LE(service_.most_at_once(), 4);
  EXPECT_LE(service_.connections_made(), 4) << "connections are used again from file to file";
  for (const Request& request : service_.requests()) {
    EXPECT_NE(request.file_id, "f0") << "a file of 0 bytes needs no request";
  }
}

TEST_F(Engine, AFileThatFinishesFirstEndsFirst) {
  service_.SetPlan(HoldingTheFirstFile());
  DownloadEngine engine(SmallSettings(), service_);
  const std::vector<std::uint64_t> tickets = QueueFiles(engine, {5'000, 5'000});
  // The file queued first is still held here, so the one end that can come is the second file's.
  const Ends second = WaitForEnds(engine, 1);
  EXPECT_EQ(second.order, std::vector<std::uint64_t>{tickets[1]});
  service_.Release();
  const Ends first = WaitForEnds(engine, 1);
  EXPECT_EQ(first.order, std::vector<std::uint64_t>{tickets[0]});
  EXPECT_TRUE(sinks_[0]->bytes == files_[0]);
}

// A late first range holds the bytes after it within the window: memory does not grow with the
// file, and the file still arrives whole once the range comes.
TEST_F(Engine, ALateFirstRangeHoldsNoMoreThanTheWindowAhead) {
  // The first request for the first range, whichever of the file's requests reaches the service
  // first.
  service_.SetPlan([first_asked = std::make_shared<std::atomic<bool>>(false)](
                       const Request& request, int) {
    Answer answer;
    // The flag is touched only for a range that starts at 0, so the first such request is held and
    // a repeat of it is answered. It is shared by pointer because std::function needs a copyable
    // callable and an atomic cannot be copied.
    answer.hold = request.first == 0 && !first_asked->exchange(true);
    return answer;
  });
  DownloadEngine engine(SmallSettings(), service_);
  QueueFiles(engine, {500'000});
  service_.WaitForHeld(1);
  std::this_thread::sleep_for(50ms);  // time for the others to fetch all that they may
  // The window of 40,000 bytes starts at the first byte not yet written, here 0, so the ranges at
  // 0, 10,000, 20,000 and 30,000 may be asked for and the one at 40,000 may not.
  for (const Request& request : service_.requests()) EXPECT_LT(request.first, 40'000);
  service_.Release();
  const Ends ends = WaitForEnds(engine, 1);
  EXPECT_EQ(ends.by_ticket.begin()->second.failure, DownloadFailure::none);
  EXPECT_TRUE(sinks_[0]->bytes == files_[0]);
}

// What a file's faults lead to; the second file beside it is never disturbed.
TEST_F(Engine, FaultsOfOneFileEndItExactlyOrFailItAndLeaveTheOthers) {
  struct Case {
    const char* name;
    MemoryService::Plan plan;  // for the file f0 only
    DownloadFailure failure;
    // Stays 0 in the cases where no status refused the file; the end's status is compared with it
    // in every case.
    int status = 0;
  };
  const auto nth_is = [](int count, Answer bad) {
    // `nth` counts all requests for the file and not those for one range, so five bad answers may
    // fall on five different ranges.
    return [count, bad](const Request&, int nth) { return nth < count ? bad : Answer(); };
  };
  const auto always = [](Answer bad) { return [bad](const Request&, int) { return bad; }; };
  Answer unavailable{.status = 503};
  Answer no_reply{.outcome = RangeReply::Outcome::failed};
  Answer cut{.cut_after = 2'345};
  // The true answer for the file's second range and a wrong one for its other four.
  Answer shifted{.first = 10'000, .last = 19'999};
  // The file has 45,678 bytes, so this total contradicts the size it was queued with.
  Answer changed{.total = 1'000'000};
  Answer gone{.status = 404};
  // The service accepts the token unless told otherwise, so the check after this 401 finds the
  // token good and the range is asked for again.
  Answer refused{.status = 401};
  Answer whole{.status = 200};
  const std::vector<Case> cases = {
      {"503 burst", nth_is(5, unavailable), DownloadFailure::none},
      {"503 always", always(unavailable), DownloadFailure::other},
      {"no reply burst", nth_is(5, no_reply), DownloadFailure::none},
      {"bodies cut short", nth_is(6, cut), DownloadFailure::none},
      {"shifted ranges for a while", nth_is(3, shifted), DownloadFailure::none},
      {"shifted ranges always", always(shifted), DownloadFailure::other},
      {"another total size", always(changed), DownloadFailure::changed},
      {"404", always(gone), DownloadFailure::refused, 404},
      {"401 while the token holds, once", nth_is(1, refused), DownloadFailure::none},
      {"the whole file instead of ranges", always(whole), DownloadFailure::none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new service for each case starts the request counts at 0 again. The engine is declared
    // after the service and the sinks, so it goes before them.
    MemoryService service;
    service.SetPlan([&c](const Request& request, int nth) {
      return request.file_id == "f0" ? c.plan(request, nth) : Answer();
    });
    const std::string first = FileOf(45'678, 'a');
    const std::string second = FileOf(33'333, 'b');
    service.AddFile("f0", first);
    service.AddFile("f1", second);
    StringSink first_sink;
    StringSink second_sink;
    DownloadEngine engine(SmallSettings(), service);
    const std::uint64_t first_ticket = engine.Queue("f0", 45'678, first_sink);
    const std::uint64_t second_ticket = engine.Queue("f1", 33'333, second_sink);
    const Ends ends = WaitForEnds(engine, 2);
    const DownloadEvent& end = ends.by_ticket.at(first_ticket);
    EXPECT_EQ(end.failure, c.failure);
    EXPECT_EQ(end.status, c.status);
    if (c.failure == DownloadFailure::none) {
      EXPECT_TRUE(first_sink.bytes == first);
    }
    // Holds for failed downloads too: the sink may stop early, even at 0 bytes, but what it has
    // must be the start of the file.
    EXPECT_TRUE(first.starts_with(first_sink.bytes)) << "only the file's own bytes, in order";
    EXPECT_EQ(ends.by_ticket.at(second_ticket).failure, DownloadFailure::none);
    EXPECT_TRUE(second_sink.bytes == second);
  }
}

TEST_F(Engine, A401ThatTheTokenCheckConfirmsRefusesTheFile) {
  service_.SetTokenAccepted(false);
  service_.SetPlan([](const Request&, int) { return Answer{.status = 401}; });
  DownloadEngine engine(SmallSettings(), service_);
  QueueFiles(engine, {5'000});
  const Ends ends = WaitForEnds(engine, 1);
  EXPECT_EQ(ends.by_ticket.begin()->second.failure, DownloadFailure::refused);
  EXPECT_EQ(ends.by_ticket.begin()->second.status, 401);
  // The file fits in one range, so there is one 401 and one check to count.
  EXPECT_EQ(service_.token_checks(), 1);
}

TEST_F(Engine, NoConnectionFailsEveryFile) {
  service_.SetUnreachable();
  DownloadEngine engine(SmallSettings(), service_);
  // One file of a single range and one of five: neither may be left waiting for a connection.
  QueueFiles(engine, {5'000, 50'000});
  const Ends ends = WaitForEnds(engine, 2);
  for (const auto& [ticket, end] : ends.by_ticket) EXPECT_EQ(end.failure, DownloadFailure::other);
}

TEST_F(Engine, ASilentFileTimesOutAndTheOthersGoOn) {
  service_.SetPlan(HoldingTheFirstFile());
  EngineSettings settings = SmallSettings();
  // Short enough to pass well within the 5 s allowed for an event. Nothing releases the held
  // request, so the engine has to end it itself.
  settings.silence = 300ms;
  DownloadEngine engine(settings, service_);
  const std::vector<std::uint64_t> tickets = QueueFiles(engine, {5'000, 25'000});
  const Ends ends = WaitForEnds(engine, 2);
  EXPECT_EQ(ends.by_ticket.at(tickets[0]).failure, DownloadFailure::timed_out);
  EXPECT_EQ(ends.by_ticket.at(tickets[1]).failure, DownloadFailure::none);
  EXPECT_TRUE(sinks_[1]->bytes == files_[1]);
}

TEST_F(Engine, ASinkThatRefusesBytesFailsItsFile) {
  DownloadEngine engine(SmallSettings(), service_);
  AddFiles({95'000, 5'000});
  // Set between adding and queuing, because the engine may write to the sink as soon as the file
  // is queued. The limit falls inside the third of ten ranges.
  sinks_[0]->RefuseAfter(25'000);
  const std::vector<std::uint64_t> tickets = QueueAll(engine);
  const Ends ends = WaitForEnds(engine, 2);
  EXPECT_EQ(ends.by_ticket.at(tickets[0]).failure, DownloadFailure::other);
  EXPECT_EQ(ends.by_ticket.at(tickets[1]).failure, DownloadFailure::none);
}

TEST_F(Engine, ProgressComesInFileOrderAndEndsWithTheWholeSize) {
  DownloadEngine engine(SmallSettings(), service_);
  const std::vector<std::uint64_t> tickets = QueueFiles(engine, {123'456});
  std::int64_t last = 0;
  for (;;) {
    const std::optional<DownloadEvent> event = engine.Next(5s);
    // An assertion that ends the test, since the lines below read the event.
    ASSERT_TRUE(event);
    EXPECT_EQ(event->ticket, tickets[0]);
    // Two events may report the same count, but it must not fall.
    EXPECT_GE(event->delivered, last);
    last = event->delivered;
    if (event->ended) break;
  }
  EXPECT_EQ(last, 123'456);
}

TEST_F(Engine, ACancelledDownloadEndsWithoutAnEventAndTheOthersGoOn) {
  service_.SetPlan(HoldingTheFirstFile());
  DownloadEngine engine(SmallSettings(), service_);
  const std::vector<std::uint64_t> tickets = QueueFiles(engine, {5'000, 5'000});
  // Makes sure that the cancel meets a request in flight and not one still to be sent.
  service_.WaitForHeld(1);
  engine.Cancel(tickets[0]);
  const Ends ends = WaitForEnds(engine, 1);
  EXPECT_EQ(ends.order, std::vector<std::uint64_t>{tickets[1]});
  // The other file has ended, so an event now could only be a late one for the cancelled download.
  EXPECT_EQ(engine.Next(50ms), std::nullopt);
  EXPECT_EQ(sinks_[0]->bytes, "");
}

// An engine that goes with requests in flight stops them and waits for its threads.
TEST_F(Engine, GoingWithHeldRequestsEndsAtOnce) {
  // No one calls Release() here, so the engine's destructor has to abort the requests. Three files
  // of one range each fit the four connections, so all three are held together; if one were not
  // aborted, the test would hang at the end of the block.
  service_.SetPlan([](const Request&, int) { return Answer{.hold = true}; });
  {
    DownloadEngine engine(SmallSettings(), service_);
    QueueFiles(engine, {5'000, 5'000, 5'000});
    service_.WaitForHeld(3);
  }
  SUCCEED();
}

}  // namespace
