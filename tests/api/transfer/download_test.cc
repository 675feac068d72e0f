// Downloads against the local service: the ranges asked for, the connections used, the content
// written, and how a download copes with replies that are refused, wrong, cut off or late. The
// service's request log is the evidence of what went over the wire.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ext/stdio_filebuf.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <streambuf>
#include <thread>

#include "api/auth/token_file.h"
#include "api/client_settings.h"
#include "api/download_limit.h"
#include "api/kumulo_api.h"
#include "api/text.h"
#include "tests/api/transfer/download_data.h"
#include "tests/support/service_clients.h"
#include "tests/support/service_fixture.h"
#include "tests/support/sign_in_support.h"

namespace {

using kumulo_test::ChunkDigests;
using kumulo_test::ChunkHasher;
using kumulo_test::Connections;
using kumulo_test::ConsoleCapture;
using kumulo_test::EncodedName;
using kumulo_test::kMiB;
using kumulo_test::LoggedRequest;
using kumulo_test::progress;
using kumulo_test::RecordProgress;
using namespace std::chrono_literals;

// The ranges of most tests here: the download's logic is the same for ranges of any size, and
// small ones keep the files and the transfers small. The test of a whole GiB keeps the real size.
// A download asks for ranges at most twelve ranges beyond the bytes written.
constexpr std::int64_t kRange = 64 << 10;

// A file id as a request target holds it: its "=" URL-encoded.
std::string PercentEncoded(std::string id) {
  for (std::size_t at = 0; (at = id.find('=', at)) != std::string::npos; at += 3) {
    id.replace(at, 1, "%3D");
  }
  return id;
}

std::string RangeOf(std::int64_t first, std::int64_t last) {
  return "bytes=" + std::to_string(first) + "-" + std::to_string(last);
}

// The ranges of `range` bytes a file of `size` bytes is fetched in.
std::multiset<std::string> ChunkRanges(std::int64_t size, std::int64_t range = kRange) {
  std::multiset<std::string> ranges;
  for (std::int64_t at = 0; at < size; at += range) {
    ranges.insert(RangeOf(at, std::min(at + range, size) - 1));
  }
  return ranges;
}

std::multiset<std::string> Ranges(const std::vector<LoggedRequest>& requests) {
  std::multiset<std::string> ranges;
  for (const auto& request : requests) ranges.insert(request.Header("Range"));
  return ranges;
}

// An output that keeps the digests of what was written to it in chunks of the download's range
// size; bytes always come in file order.
class DigestSink : public std::streambuf {
 public:
  explicit DigestSink(std::int64_t range) : hasher_(range) {}

  std::int64_t written() const { return written_; }
  std::vector<std::string> Chunks() { return hasher_.Finish(); }

 protected:
  std::streamsize xsputn(const char* data, std::streamsize size) override {
    hasher_.Feed(data, static_cast<std::size_t>(size));
    written_ += size;
    return size;
  }
  int_type overflow(int_type c) override {
    const char byte = traits_type::to_char_type(c);
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
  }

 private:
  ChunkHasher hasher_;
  std::int64_t written_ = 0;
};

// Requests are repeated at once; nothing here waits for the real pauses.
ClientSettings QuickSettings(std::int64_t range = kRange) {
  ClientSettings settings;
  settings.download_timings = {.retry_pause = 1ms, .silence = 60s, .pool_idle = 60s};
  settings.download_range_size = range;
  return settings;
}

class Download : public testing::Test {
 protected:
  void SetUp() override {
    SaveToken(UTF8toWideChar(kumulo_test::kAccessToken));
    UseSettings(QuickSettings());
    progress.clear();
  }

  void TearDown() override { SetMaxDownloadThread(10); }

  // Replaces the API object with one made with `settings`; the checks expect its ranges.
  void UseSettings(const ClientSettings& settings) {
    range_ = settings.download_range_size;
    api = MakeKumuloAPI(kumulo_test::SettingsFor(service, settings));
  }

  // Puts a marked file of `size` bytes under the account root, each range marked; returns its
  // file id.
  std::string AddFile(const std::string& name, std::int64_t size) {
    kumulo_test::WriteMarkedFile(service.root() / name, size, std::min(range_, kMiB));
    return EncodedName(name);
  }

  // The download requests the service answered since request number `from`.
  std::vector<LoggedRequest> FileRequests(std::size_t from = 0) const {
    std::vector<LoggedRequest> requests;
    const std::vector<LoggedRequest> all = service.Requests();
    for (std::size_t i = from; i < all.size(); ++i) {
      if (all[i].target.starts_with("/v1/files/")) requests.push_back(all[i]);
    }
    return requests;
  }

  // Downloads into a DigestSink and checks the ranges against the file's.
  bool DownloadAndCompare(const std::string& id, const std::string& name, std::int64_t size) {
    DigestSink sink(range_);
    std::ostream out(&sink);
    const bool done = api->DownloadFile(id, out, size, RecordProgress);
    if (done) {
      EXPECT_EQ(sink.Chunks(), ChunkDigests(service.root() / name, range_)) << name;
    }
    return done;
  }

  kumulo_test::LocalService service;
  kumulo_test::WorkingDirectory cwd{service.scratch()};
  std::unique_ptr<KumuloAPI> api;
  std::int64_t range_ = kRange;
};

// A file that takes one range, a part of one.
constexpr std::int64_t kOneRangeFile = kRange / 4;

// A fault rule for the range that starts at `offset`, with the rest of the rule's members.
std::string AtRange(std::int64_t offset, const std::string& actions) {
  return R"({"match": {"headers": {"Range": "bytes=)" + std::to_string(offset) + R"(-"}}, )" +
         actions + "}";
}

// Range 0 is answered once range 1 was: a first worker cannot take range 1 as well before a
// second one starts, however quickly small ranges come.
std::string FirstRangeAfterTheSecond() {
  return "[" + AtRange(0, R"("wait_for_answers": 1)") + "]";
}

TEST_F(Download, EachChunkIsRequestedOnceOverAConnectionPerWorker) {
  const struct {
    std::int64_t size;
    std::size_t connections;
  } cases[] = {{kRange, 1}, {kRange + kRange / 2, 2}, {2 * kRange, 2}, {1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string name = "f" + std::to_string(c.size);
    const std::string id = AddFile(name, c.size);
    service.SetFaults(c.connections > 1 ? FirstRangeAfterTheSecond() : "[]");
    const std::size_t before = service.Requests().size();
    progress.clear();
    ASSERT_TRUE(DownloadAndCompare(id, name, c.size));
    const std::vector<LoggedRequest> requests = FileRequests(before);
    EXPECT_EQ(Ranges(requests), ChunkRanges(c.size));
    EXPECT_EQ(Connections(requests).size(), c.connections);
    EXPECT_EQ(requests.at(0).target,
              "/v1/files/" + PercentEncoded(id) + "/?access_token=test%2Ftoken%2Bfor%3Dclients");
    EXPECT_EQ(progress.back(), c.size);
  }
}

// The real range size: a GiB in ranges of 4 MiB.
TEST_F(Download, OneGiBOverThreeConnectionsFetchesItsRangesOfFourMiBOnce) {
  ClientSettings settings = QuickSettings(ClientSettings{}.download_range_size);
  settings.download_limit = 3;
  UseSettings(settings);
  const std::int64_t size = std::int64_t{1} << 30;
  const std::string id = AddFile("big.bin", size);
  ASSERT_TRUE(DownloadAndCompare(id, "big.bin", size));
  const std::vector<LoggedRequest> requests = FileRequests();
  EXPECT_EQ(requests.size(), 256u);
  EXPECT_EQ(Ranges(requests), ChunkRanges(size, ClientSettings{}.download_range_size));
  EXPECT_EQ(Connections(requests).size(), 3u);
}

// SetMaxDownloadThread sets the limit of the API objects made afterwards, and the last value set
// is the one they take; an object keeps its limit whatever is set later.
TEST_F(Download, ANewObjectTakesTheLimitSetLastAndALimitBelowOneRunsOneWorker) {
  const std::int64_t size = 3 * kRange;
  const std::string id = AddFile("three.bin", size);
  const struct { int limit, set_afterwards; } cases[] = {{0, 10}, {-3, 10}, {1, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    SetMaxDownloadThread(7);
    SetMaxDownloadThread(c.limit);
    UseSettings(QuickSettings());
    SetMaxDownloadThread(c.set_afterwards);
    const std::size_t before = service.Requests().size();
    ASSERT_TRUE(DownloadAndCompare(id, "three.bin", size));
    const std::vector<LoggedRequest> requests = FileRequests(before);
    EXPECT_EQ(Ranges(requests), ChunkRanges(size));
    EXPECT_EQ(Connections(requests).size(), 1u);
  }
}

TEST_F(Download, SizeZeroSendsNothingAndReportsZeroANegativeSizeFails) {
  const std::string id = AddFile("empty.bin", 0);
  std::ostringstream out;
  ConsoleCapture console("");
  EXPECT_TRUE(api->DownloadFile(id, out, 0, RecordProgress));
  EXPECT_EQ(progress, std::vector<std::int64_t>{0});
  EXPECT_FALSE(api->DownloadFile(id, out, -1, RecordProgress));
  EXPECT_EQ(progress, std::vector<std::int64_t>{0});
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(console.Err(), "");
  EXPECT_TRUE(FileRequests().empty());
}

TEST_F(Download, IdentifiersOutsideTheAlphabetAreRefusedAndAnEqualsSignIsEncoded) {
  for (const char* id : {"", "a+b", "a/b", "a b", "a%3D", "\xc3\xa4"}) {
    ConsoleCapture console("");
    std::ostringstream out;
    EXPECT_FALSE(api->DownloadFile(id, out, 5, RecordProgress)) << id;
    EXPECT_EQ(console.Err(), "Invalid File id\n") << id;
  }
  EXPECT_TRUE(FileRequests().empty());
  EXPECT_TRUE(progress.empty());

  const std::string id = AddFile("a.txt", 5000);
  ASSERT_TRUE(id.ends_with("="));
  std::ostringstream out;
  ASSERT_TRUE(api->DownloadFile(id, out, 5000, nullptr));
  EXPECT_EQ(out.str().size(), 5000u);
  EXPECT_TRUE(FileRequests().at(0).target.starts_with("/v1/files/" + PercentEncoded(id) + "/?"));
}

// Ranges 0, 1 and 2 that arrive in the order 1, 0, 2: progress counts the bytes written, which
// come in file order, and ends with the size.
TEST_F(Download, ProgressCountsTheBytesWrittenAndEndsWithTheSize) {
  const std::int64_t size = 2 * kRange + kOneRangeFile;
  const std::string id = AddFile("three.bin", size);
  // Range 0 is sent once range 1 was sent, range 2 a while after both.
  service.SetFaults("[" + AtRange(0, R"("wait_for_answers": 1)") + ", " +
                    AtRange(2 * kRange, R"("wait_for_answers": 2, "stall_seconds": 0.25)") + "]");
  ASSERT_TRUE(DownloadAndCompare(id, "three.bin", size));
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(progress.back(), size);
}

TEST_F(Download, AWholeFileReplyCompletesTheDownloadOnlyWithTheExpectedSize) {
  ClientSettings settings = QuickSettings();
  settings.download_limit = 1;  // the first reply decides; no second connection asks
  UseSettings(settings);
  service.SetFaults(R"([{"ignore_range": true}])");
  const std::int64_t size = kRange + kRange / 2;
  const std::string id = AddFile("whole.bin", size);
  ASSERT_TRUE(DownloadAndCompare(id, "whole.bin", size));
  EXPECT_EQ(FileRequests().size(), 1u);
  EXPECT_EQ(progress.back(), size);

  // A whole file of another size is never written; it is asked for again, five times at most.
  const std::string small = AddFile("small.bin", 2 * kOneRangeFile);
  const std::size_t before = service.Requests().size();
  DigestSink sink(kRange);
  std::ostream out(&sink);
  EXPECT_FALSE(api->DownloadFile(small, out, kOneRangeFile, RecordProgress));
  EXPECT_EQ(sink.written(), 0);
  EXPECT_EQ(FileRequests(before).size(), 6u);
}

TEST_F(Download, A206OfAnotherLengthOrRangeIsAskedForAgainFiveTimesAtMost) {
  const std::int64_t tail_size = kRange + 4096;
  const std::string one = AddFile("one.bin", kOneRangeFile), tail = AddFile("tail.bin", tail_size);
  const std::string short_reply = "206 unmatch offset:0 want:" + std::to_string(kOneRangeFile) +
                                  " ret:" + std::to_string(kOneRangeFile - 1) + " \n";
  const std::string shifted = "206 unmatch offset:" + std::to_string(kRange) +
                              " want:4096 ret:4096 range:bytes " + std::to_string(kRange - 1) +
                              "-" + std::to_string(kRange + 4094) + "/" +
                              std::to_string(tail_size) + "\n";
  const struct {
    std::string id, name;
    std::int64_t size;
    std::string faults;
    bool done;
    std::size_t requests, wrong;
    std::string line;  // on standard error for each wrong reply
  } cases[] = {
      {one, "one.bin", kOneRangeFile, R"([{"count": 5, "wrong_range_length": -1}])", true, 6, 5,
       short_reply},
      {one, "one.bin", kOneRangeFile, R"([{"count": 6, "wrong_range_length": -1}])", false, 6, 6,
       short_reply},
      {tail, "tail.bin", tail_size, "[" + AtRange(kRange, R"("count": 1, "shift_range": -1)") + "]",
       true, 3, 1, shifted},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.faults);
    service.SetFaults(c.faults);
    const std::size_t before = service.Requests().size();
    ConsoleCapture console("");
    EXPECT_EQ(DownloadAndCompare(c.id, c.name, c.size), c.done);
    EXPECT_EQ(FileRequests(before).size(), c.requests);
    std::string expected;
    for (std::size_t i = 0; i < c.wrong; ++i) expected += c.line;
    EXPECT_EQ(console.Err(), expected);
  }
}

TEST_F(Download, FailedRequestsAreRepeatedUntilTheWorkersBudgetRunsOut) {
  const std::string id = AddFile("one.bin", kOneRangeFile);
  const struct {
    std::string faults;
    bool done;
    std::size_t requests;
  } cases[] = {
      {R"([{"count": 29, "status": 503}])", true, 30},
      {R"([{"count": 30, "status": 503}])", false, 30},
      // Cut off inside the chunk: sent again on a new connection.
      {R"([{"count": 1, "partial_body": 1000}])", true, 2},
      {R"([{"count": 6, "partial_body": 1000}])", true, 7},
      {R"([{"count": 2, "close": true}])", true, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.faults);
    service.SetFaults(c.faults);
    const std::size_t before = service.Requests().size();
    EXPECT_EQ(DownloadAndCompare(id, "one.bin", kOneRangeFile), c.done);
    EXPECT_EQ(FileRequests(before).size(), c.requests);
  }
}

// A connection that hangs in a reply, or a pause before a request is repeated, must not hold the
// download up: its silence ends it at once, and the connection is not kept. The silence allowed
// is short, and a download that gets its bytes finishes well within it.
TEST_F(Download, SilenceEndsTheDownloadAtOnce) {
  ClientSettings settings = QuickSettings();
  settings.download_timings.retry_pause = 60s;  // far beyond the check below
  settings.download_timings.silence = 500ms;
  UseSettings(settings);
  const std::string id = AddFile("one.bin", kOneRangeFile);
  ASSERT_TRUE(DownloadAndCompare(id, "one.bin", kOneRangeFile));
  const int kept = FileRequests().back().connection;
  for (const char* faults :
       {R"([{"count": 1, "stall_seconds": 60}])", R"([{"count": 1, "status": 503}])"}) {
    SCOPED_TRACE(faults);
    service.SetFaults(faults);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(DownloadAndCompare(id, "one.bin", kOneRangeFile));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
  }
  service.SetFaults("[]");
  ASSERT_TRUE(DownloadAndCompare(id, "one.bin", kOneRangeFile));
  EXPECT_GT(FileRequests().back().connection, kept) << "an aborted connection was used again";
}

// Range 0 is answered after `answers` others and a pause.
std::string FirstRangeLate(int answers) {
  return "[" +
         AtRange(0, R"("wait_for_answers": )" + std::to_string(answers) +
                        R"(, "stall_seconds": 0.25)") +
         "]";
}

// The ranges the service answered, in the order it answered them.
std::vector<std::string> AnsweredRanges(const std::vector<LoggedRequest>& requests) {
  std::vector<std::string> answered;
  for (const auto& request : requests) answered.push_back(request.Header("Range"));
  return answered;
}

TEST_F(Download, AnOutputThatCannotSeekGetsTheBytesInFileOrder) {
  ClientSettings settings = QuickSettings();
  settings.download_limit = 2;
  UseSettings(settings);
  const std::int64_t size = 3 * kRange + kOneRangeFile;
  const std::string id = AddFile("four.bin", size);
  service.SetFaults(FirstRangeLate(2));
  int pipe_ends[2];
  ASSERT_EQ(pipe2(pipe_ends, O_CLOEXEC), 0);
  std::vector<std::string> received;
  std::thread reader([&] {
    ChunkHasher hasher(kRange);
    std::vector<char> block(kRange);
    for (ssize_t got; (got = read(pipe_ends[0], block.data(), block.size())) > 0;) {
      hasher.Feed(block.data(), static_cast<std::size_t>(got));
    }
    close(pipe_ends[0]);
    received = hasher.Finish();
  });
  bool done = false;
  {
    __gnu_cxx::stdio_filebuf<char> pipe(pipe_ends[1], std::ios::out | std::ios::binary);
    std::ostream out(&pipe);
    done = api->DownloadFile(id, out, size, RecordProgress);
    out.flush();
  }
  reader.join();
  ASSERT_TRUE(done);
  EXPECT_EQ(received, ChunkDigests(service.root() / "four.bin", kRange));
}

// With the first range late, the ranges after it are fetched and wait, but none is asked for
// that starts twelve ranges or more beyond it: range 12 waits for range 0, so memory cannot grow
// with the file.
TEST_F(Download, NoRangeIsAskedForFarBeyondTheBytesWritten) {
  ClientSettings settings = QuickSettings();
  settings.download_limit = 4;
  UseSettings(settings);
  const std::int64_t size = 15 * kRange + kOneRangeFile;
  const std::string id = AddFile("sixteen.bin", size);
  service.SetFaults(FirstRangeLate(11));
  ASSERT_TRUE(DownloadAndCompare(id, "sixteen.bin", size));
  const std::vector<std::string> answered = AnsweredRanges(FileRequests());
  ASSERT_EQ(answered.size(), 16u);
  EXPECT_EQ(answered.at(11), RangeOf(0, kRange - 1));
  for (std::size_t i = 0; i < 11; ++i) {
    EXPECT_LT(std::stoll(answered[i].substr(6)), 12 * kRange) << answered[i];
  }
}

TEST_F(Download, AFinalStatusEndsTheDownloadAtOnceAndA401AfterOneTokenCheck) {
  const std::string id = AddFile("one.bin", kOneRangeFile);
  const std::string files = R"("match": {"path_prefix": "/v1/files/"})";
  const struct {
    std::string faults;
    bool done;
    std::int32_t status;  // the status that refused the file
    std::size_t requests;
  } cases[] = {
      {"[{" + files + R"(, "status": 404}])", false, 404, 1},
      {"[{" + files + R"(, "status": 403}])", false, 403, 1},
      {"[{" + files + R"(, "status": 410}])", false, 410, 1},
      {"[{" + files + R"(, "status": 302}])", false, 302, 1},
      {"[{" + files + R"(, "status": 416}])", false, 416, 1},
      // The token still holds: the range is asked for once more, and a second 401 is final.
      {"[{" + files + R"(, "status": 401}])", false, 401, 2},
      {"[{" + files + R"(, "count": 1, "status": 401}])", true, 0, 2},
      // The token is rejected everywhere, the profile included.
      {R"([{"status": 401}])", false, 401, 1},
      {"[{" + files + R"(, "count": 2, "status": 429}])", true, 0, 3},
      {"[{" + files + R"(, "count": 2, "status": 408}])", true, 0, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.faults);
    service.SetFaults(c.faults);
    const std::size_t before = service.Requests().size();
    ConsoleCapture console("");
    EXPECT_EQ(DownloadAndCompare(id, "one.bin", kOneRangeFile), c.done);
    EXPECT_EQ(api->LastDownloadFailure(),
              c.done ? KumuloAPI::DownloadFailure::none : KumuloAPI::DownloadFailure::refused);
    EXPECT_EQ(api->LastDownloadStatus(), c.status);
    EXPECT_EQ(FileRequests(before).size(), c.requests);
  }
}

// A total size other than the one asked for means that the file changed since it was listed:
// its bytes, however well they fit the range, are not the file that was listed.
TEST_F(Download, AContentRangeOfAnotherTotalSizeMeansTheFileChanged) {
  const std::int64_t size = 2 * kOneRangeFile;
  const std::string id = AddFile("two.bin", size);
  const struct {
    std::string faults;
    std::int64_t want;
  } cases[] = {{R"([{"range_total_delta": 3}])", size},
               {"[]", kOneRangeFile},  // the file grew since the listing
               {"[]", 3 * kOneRangeFile}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.faults + " " + std::to_string(c.want));
    service.SetFaults(c.faults);
    const std::size_t before = service.Requests().size();
    DigestSink sink(kRange);
    std::ostream out(&sink);
    ConsoleCapture console("");
    EXPECT_FALSE(api->DownloadFile(id, out, c.want, RecordProgress));
    EXPECT_EQ(api->LastDownloadFailure(), KumuloAPI::DownloadFailure::changed);
    EXPECT_EQ(sink.written(), 0);
    EXPECT_EQ(FileRequests(before).size(), 1u);
  }
}

// The service (or a proxy before it) takes no new connection: no worker can connect, and the
// download fails without ending the process. When it takes one, the workers that cannot connect
// give their ranges back, and the one that can fetches them all.
TEST_F(Download, WorkersThatCannotConnectLeaveTheirRangesToTheOthers) {
  ClientSettings settings = QuickSettings();
  settings.download_limit = 3;
  UseSettings(settings);
  const std::int64_t size = 2 * kRange + kOneRangeFile;
  const std::string id = AddFile("three.bin", size);
  service.SetFaults(R"([{"max_connections": 0}])");
  EXPECT_FALSE(DownloadAndCompare(id, "three.bin", size));
  EXPECT_EQ(api->LastDownloadFailure(), KumuloAPI::DownloadFailure::other);
  EXPECT_TRUE(FileRequests().empty());

  service.SetFaults(R"([{"max_connections": 1}])");
  ASSERT_TRUE(DownloadAndCompare(id, "three.bin", size));
  EXPECT_EQ(Ranges(FileRequests()), ChunkRanges(size));
  EXPECT_EQ(Connections(FileRequests()).size(), 1u);
}

// Bytes that keep coming keep the download alive, however long a range takes; a file that comes
// slower than the slowest rate allowed is abandoned all the same. One worker fetches the file's
// four ranges one after the other, at 200,000 bytes per second: about 1.3 seconds.
TEST_F(Download, ASlowButSteadyLinkFinishesAndATrickleIsAbandoned) {
  const std::int64_t size = 4 * kRange;
  const std::string id = AddFile("slow.bin", size);
  service.SetFaults(R"([{"rate_bytes_per_second": 200000}])");
  ClientSettings settings = QuickSettings();
  settings.download_limit = 1;
  settings.download_timings.silence = 500ms;
  UseSettings(settings);
  EXPECT_TRUE(DownloadAndCompare(id, "slow.bin", size));

  settings.download_timings.slowest_rate = kMiB;  // a quarter of a second for the file
  UseSettings(settings);
  EXPECT_FALSE(DownloadAndCompare(id, "slow.bin", size));
  EXPECT_EQ(api->LastDownloadFailure(), KumuloAPI::DownloadFailure::timed_out);
}

// The idle limit leaves room for a loaded machine (tests run side by side, under sanitizers)
// between one download and the next.
TEST_F(Download, KeptConnectionsServeTheNextDownloadsUntilIdleTooLong) {
  ClientSettings settings = QuickSettings();
  settings.download_timings.pool_idle = 1s;
  UseSettings(settings);
  const std::string pair = AddFile("pair.bin", kRange + 1), one = AddFile("one.bin", kOneRangeFile);
  service.SetFaults(FirstRangeAfterTheSecond());
  ASSERT_TRUE(DownloadAndCompare(pair, "pair.bin", kRange + 1));
  const std::set<int> first = Connections(FileRequests());
  ASSERT_EQ(first.size(), 2u);
  std::size_t before = service.Requests().size();
  service.SetFaults(FirstRangeAfterTheSecond());
  ASSERT_TRUE(DownloadAndCompare(pair, "pair.bin", kRange + 1));
  service.SetFaults("[]");
  ASSERT_TRUE(DownloadAndCompare(one, "one.bin", kOneRangeFile));
  EXPECT_EQ(Connections(FileRequests(before)), first);

  std::this_thread::sleep_for(1500ms);
  before = service.Requests().size();
  ASSERT_TRUE(DownloadAndCompare(one, "one.bin", kOneRangeFile));
  EXPECT_GT(*Connections(FileRequests(before)).begin(), *first.rbegin());
}

// The receive time-out of the API object reaches its workers' connections, those it opens and
// those it keeps: a range that the service holds back for seconds is asked for again after a
// fraction of one, first on a new connection, then on the connection kept from that download.
TEST_F(Download, TheObjectsReceiveTimeOutReachesItsWorkersNewAndKeptConnections) {
  ClientSettings settings = QuickSettings();
  settings.receive_timeout = 300ms;
  UseSettings(settings);
  const std::string id = AddFile("one.bin", kOneRangeFile);
  for (const char* connection : {"new", "kept"}) {
    SCOPED_TRACE(connection);
    service.SetFaults(R"([{"count": 1, "stall_seconds": 2}])");
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(DownloadAndCompare(id, "one.bin", kOneRangeFile));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1600ms);
  }
  // A stalled request is logged when its stall ends. The connection that served the first
  // download carried the second one's stalled request.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (FileRequests().size() < 4 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(100ms);
  }
  std::map<int, int> per_connection;
  for (const auto& request : FileRequests()) ++per_connection[request.connection];
  EXPECT_EQ(per_connection.size(), 3u);
  EXPECT_TRUE(std::any_of(per_connection.begin(), per_connection.end(),
                          [](const auto& entry) { return entry.second == 2; }));
}

TEST_F(Download, IntoAFileThatIsReplacedOnlyWhenTheDownloadSucceeds) {
  const std::string id = AddFile("one.bin", kOneRangeFile);
  const std::filesystem::path dir = service.scratch() / "downloads";
  std::filesystem::create_directories(dir);
  const std::filesystem::path target = dir / "out.bin";
  std::ofstream(target) << "old content";
  const std::wstring name = UTF8toWideChar(target.string());
  const auto old_content = ChunkDigests(target);

  service.SetFaults(R"([{"status": 503}])");
  EXPECT_FALSE(api->DownloadFile(id, name, kOneRangeFile, RecordProgress));
  {
    ConsoleCapture console("");
    EXPECT_FALSE(api->DownloadFile("no+id", name, kOneRangeFile, RecordProgress));
    EXPECT_EQ(console.Err(), "Invalid File id\n");
  }
  EXPECT_EQ(ChunkDigests(target), old_content);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);

  service.SetFaults("[]");
  ASSERT_TRUE(api->DownloadFile(UTF8toWideChar(id), name, kOneRangeFile));
  EXPECT_EQ(ChunkDigests(target), ChunkDigests(service.root() / "one.bin"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);

  // Backslashes separate the parts of a path as well.
  ASSERT_TRUE(api->DownloadFile(id, L"downloads\\new.bin", kOneRangeFile, nullptr));
  EXPECT_EQ(ChunkDigests(dir / "new.bin"), ChunkDigests(service.root() / "one.bin"));

  const std::size_t before = service.Requests().size();
  ConsoleCapture console("");
  EXPECT_FALSE(api->DownloadFile(id, L"missing/f\u00e9.bin", kOneRangeFile, RecordProgress));
  EXPECT_EQ(console.Err(), "cannot open file :missing/f\u00e9.bin\n");
  EXPECT_EQ(service.Requests().size(), before);
}

TEST_F(Download, AnEmptyFileNameWritesToStandardOutput) {
  const std::string id = AddFile("one.bin", kOneRangeFile);
  const std::filesystem::path captured = service.scratch() / "stdout.bin";
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  const int file = open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  dup2(file, STDOUT_FILENO);
  close(file);
  const bool done = api->DownloadFile(id, std::wstring(), kOneRangeFile, RecordProgress);
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  ASSERT_TRUE(done);
  EXPECT_EQ(ChunkDigests(captured), ChunkDigests(service.root() / "one.bin"));
}

// The service is not on the build's port: the API object and its download workers reach the
// service on the port of the object's settings.
TEST(DownloadSettings, WorkersConnectToThePortOfTheirObject) {
  kumulo_test::LocalService service("server", 0);
  ASSERT_NE(service.port(), kumulo_test::LocalService::BuildPort());
  kumulo_test::WorkingDirectory cwd(service.scratch());
  SaveToken(UTF8toWideChar(kumulo_test::kAccessToken));
  ClientSettings settings = QuickSettings();
  settings.port = service.port();
  const std::unique_ptr<KumuloAPI> api = MakeKumuloAPI(settings);
  const std::int64_t size = 3 * kRange;
  kumulo_test::WriteMarkedFile(service.root() / "three.bin", size, kRange);
  DigestSink sink(kRange);
  std::ostream out(&sink);
  ASSERT_TRUE(api->DownloadFile(EncodedName("three.bin"), out, size, nullptr));
  EXPECT_EQ(sink.Chunks(), ChunkDigests(service.root() / "three.bin", kRange));
  EXPECT_EQ(Ranges(service.Requests()), ChunkRanges(size));
}

}  // namespace
