// Downloads against the local service: the ranges asked for, the connections used, the content
// written, and how the master copes with replies that are refused, wrong, cut off or late. The
// service's request log is the evidence of what went over the wire.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <streambuf>

#include "api/download_limit.h"
#include "api/download_timings.h"
#include "api/kumulo_api.h"
#include "api/text.h"
#include "api/token_file.h"
#include "tests/download_data.h"
#include "tests/service_fixture.h"
#include "tests/sign_in_support.h"

namespace {

using kumulo_test::ChunkDigests;
using kumulo_test::ChunkHasher;
using kumulo_test::ConsoleCapture;
using kumulo_test::EncodedName;
using kumulo_test::kChunk;
using kumulo_test::kMiB;
using kumulo_test::LoggedRequest;
using namespace std::chrono_literals;

// What the progress callback saw; the callback is a plain function, so this is file-wide.
std::vector<std::int64_t> progress;
void RecordProgress(std::int64_t value) { progress.push_back(value); }

std::string Header(const LoggedRequest& request, const std::string& name) {
  for (const auto& [key, value] : request.headers) {
    if (key == name) return value;
  }
  return "";
}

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

// The ranges a file of `size` bytes is fetched in.
std::multiset<std::string> ChunkRanges(std::int64_t size) {
  std::multiset<std::string> ranges;
  for (std::int64_t at = 0; at < size; at += kChunk) {
    ranges.insert(RangeOf(at, std::min(at + kChunk, size) - 1));
  }
  return ranges;
}

std::multiset<std::string> Ranges(const std::vector<LoggedRequest>& requests) {
  std::multiset<std::string> ranges;
  for (const auto& request : requests) ranges.insert(Header(request, "Range"));
  return ranges;
}

std::set<int> Connections(const std::vector<LoggedRequest>& requests) {
  std::set<int> connections;
  for (const auto& request : requests) connections.insert(request.connection);
  return connections;
}

// A seekable output that keeps, for every write, where it went and the digest of its bytes.
class DigestSink : public std::streambuf {
 public:
  // The digests of the writes in position order, each keyed by its position.
  std::map<std::int64_t, std::string> writes;

 protected:
  std::streamsize xsputn(const char* data, std::streamsize size) override {
    ChunkHasher hasher;
    hasher.Feed(data, static_cast<std::size_t>(size));
    writes[position_] = hasher.Finish().at(0);
    position_ += size;
    return size;
  }
  int_type overflow(int_type c) override {
    const char byte = traits_type::to_char_type(c);
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
  }
  pos_type seekoff(off_type off, std::ios_base::seekdir way, std::ios_base::openmode) override {
    if (way != std::ios_base::beg) return position_ + (way == std::ios_base::cur ? off : 0);
    return position_ = off;
  }
  pos_type seekpos(pos_type pos, std::ios_base::openmode which) override {
    return seekoff(pos, std::ios_base::beg, which);
  }

 private:
  std::int64_t position_ = 0;
};

// The chunk digests that a DigestSink holds when each chunk was written whole at its offset.
std::vector<std::string> ChunksWritten(const DigestSink& sink) {
  std::vector<std::string> chunks;
  for (const auto& [position, digest] : sink.writes) {
    EXPECT_EQ(position, static_cast<std::int64_t>(chunks.size()) * kChunk);
    chunks.push_back(digest);
  }
  return chunks;
}

class Download : public testing::Test {
 protected:
  void SetUp() override {
    // Workers start at once and repeat at once; nothing here waits for the real pauses.
    download_timings = {
        .stagger = 0ms, .retry_pause = 1ms, .master_timeout = 60s, .pool_idle = 60s};
    SaveToken(UTF8toWideChar(kumulo_test::kAccessToken));
    api = std::make_unique<KumuloAPI>();
    progress.clear();
  }

  void TearDown() override {
    download_timings = DownloadTimings{};
    SetMaxDownloadThread(10);
  }

  // Puts a marked file of `size` bytes under the account root; returns its file id.
  std::string AddFile(const std::string& name, std::int64_t size) {
    kumulo_test::WriteMarkedFile(service.root() / name, size);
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

  // Downloads into a DigestSink and checks the chunks against the file's.
  bool DownloadAndCompare(const std::string& id, const std::string& name, std::int64_t size) {
    DigestSink sink;
    std::ostream out(&sink);
    const bool done = api->DownloadFile(id, out, size, RecordProgress);
    if (done) {
      EXPECT_EQ(ChunksWritten(sink), ChunkDigests(service.root() / name)) << name;
    }
    return done;
  }

  kumulo_test::LocalService service;
  kumulo_test::WorkingDirectory cwd{service.scratch()};
  std::unique_ptr<KumuloAPI> api;
};

TEST_F(Download, EachChunkIsRequestedOnceOverAConnectionPerWorker) {
  const struct {
    std::int64_t size;
    std::size_t connections;
  } cases[] = {{64 * kMiB, 1}, {100 * kMiB, 2}, {128 * kMiB, 2}, {1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string name = "f" + std::to_string(c.size);
    const std::string id = AddFile(name, c.size);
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

TEST_F(Download, OneGiBWithThreeWorkersFetchesSixteenRangesOverThreeConnections) {
  SetMaxDownloadThread(3);
  const std::int64_t size = std::int64_t{1} << 30;
  const std::string id = AddFile("big.bin", size);
  ASSERT_TRUE(DownloadAndCompare(id, "big.bin", size));
  const std::vector<LoggedRequest> requests = FileRequests();
  EXPECT_EQ(requests.size(), 16u);
  EXPECT_EQ(Ranges(requests), ChunkRanges(size));
  EXPECT_EQ(Connections(requests).size(), 3u);
}

// The stagger only delays the start of further workers: a worker that is free takes the next
// chunk at once, and the download never waits for the stagger to end.
TEST_F(Download, AFreeWorkerTakesTheNextChunkAtOnceWhileTheStaggerRuns) {
  download_timings.stagger = 1h;
  const std::string id = AddFile("two.bin", 100 * kMiB);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(DownloadAndCompare(id, "two.bin", 100 * kMiB));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5min);
  const std::vector<LoggedRequest> requests = FileRequests();
  EXPECT_EQ(Ranges(requests), ChunkRanges(100 * kMiB));
  EXPECT_EQ(Connections(requests).size(), 1u);
}

TEST_F(Download, AWorkerLimitBelowOneRunsOneWorker) {
  const std::string id = AddFile("two.bin", 100 * kMiB);
  for (const int limit : {0, -3}) {
    SetMaxDownloadThread(7);
    SetMaxDownloadThread(limit);  // the last value set is the one used
    const std::size_t before = service.Requests().size();
    ASSERT_TRUE(DownloadAndCompare(id, "two.bin", 100 * kMiB)) << limit;
    const std::vector<LoggedRequest> requests = FileRequests(before);
    EXPECT_EQ(Ranges(requests), ChunkRanges(100 * kMiB)) << limit;
    EXPECT_EQ(Connections(requests).size(), 1u) << limit;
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

// Chunks at 0, 64 MiB and 128 MiB that arrive in the order 64 MiB, 0, 128 MiB.
TEST_F(Download, ProgressReportsTheLargestOffsetAcceptedAndFinallyTheSize) {
  const std::int64_t size = 2 * kChunk + kMiB;
  const std::string id = AddFile("three.bin", size);
  service.SetFaults(R"([{"match": {"headers": {"Range": "bytes=0-"}}, "stall_seconds": 1},
                        {"match": {"headers": {"Range": "bytes=134217728-"}},
                         "stall_seconds": 2}])");
  ASSERT_TRUE(DownloadAndCompare(id, "three.bin", size));
  EXPECT_EQ(progress, (std::vector<std::int64_t>{kChunk, kChunk, 2 * kChunk, size}));
}

}  // namespace
