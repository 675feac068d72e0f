// Multipart upload through the HTTPS client to the local service.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <vector>

#include "api/http/multipart_body.h"
#include "api/http_client.h"
#include "api/text.h"
#include "tests/api/transfer/download_data.h"
#include "tests/support/service_clients.h"
#include "tests/support/service_fixture.h"

namespace {

using kumulo_test::kAccessToken;
using kumulo_test::kMiB;
using kumulo_test::LocalService;
using kumulo_test::LoggedRequest;
using kumulo_test::progress;
using kumulo_test::RecordProgress;

// Must stay above kUploadTarget, which is built from it: within one source file these strings are
// initialized in the order they are written.
const std::string kRootFolder = "/v1/files//";
// The target as the service logs it, still encoded: %2F, %2B and %3D stand for the slash, the plus
// and the equals sign in the token.
const std::string kUploadTarget = kRootFolder + "?access_token=test%2Ftoken%2Bfor%3Dclients";

// Makes `size` bytes of a pattern that shows any shifted or foreign byte.
void MakeFile(const std::filesystem::path& path, std::int64_t size) {
  std::vector<char> block(kMiB);
  // Neighbouring bytes differ by 131 modulo 251, and the sequence repeats only after 251 bytes, so
  // a run moved by a few bytes no longer matches.
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>((i * 131 + 7) % 251);
  std::ofstream out(path, std::ios::binary);
  // The last round writes only what is left, and a size of 0 skips the loop but still leaves an
  // empty file, since opening the stream created or truncated it.
  for (std::int64_t left = size; left > 0; left -= kMiB) {
    out.write(block.data(), std::min<std::int64_t>(left, kMiB));
  }
}

// Compares a block at a time: the files run to 70 MiB, and the sanitizer builds check every read.
bool SameContent(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::ifstream in_a(a, std::ios::binary), in_b(b, std::ios::binary);
  std::vector<char> block_a(kMiB), block_b(kMiB);
  for (;;) {
    in_a.read(block_a.data(), kMiB);
    in_b.read(block_b.data(), kMiB);
    // The counts are compared first because std::equal looks at gcount() bytes only; past them the
    // blocks still hold data of the previous round.
    if (in_a.gcount() != in_b.gcount() ||
        !std::equal(block_a.begin(), block_a.begin() + in_a.gcount(), block_b.begin())) {
      return false;
    }
    // A short read means both files ended together. For a size that is an exact multiple of kMiB,
    // one more round reads 0 bytes from each and ends here.
    if (in_a.gcount() < kMiB) return true;
  }
}

// One service with one client bound to it. The order of the members matters: the client is made
// from the settings of a service that must already exist, and members are destroyed in reverse, so
// the client goes before the service.
struct Upload {
  LocalService service;
  const std::unique_ptr<HttpsClient> made = MakeHttpsClient(kumulo_test::SettingsFor(service));
  HttpsClient& client = *made;
  std::string errors;  // what the upload wrote to standard error

  // Runs one upload from a fresh state and returns POSTfile's result, 0 for success. Progress
  // lands in the shared `progress` and standard error in `errors`, both replaced by each call.
  // GoogleTest allows one stderr capture at a time, so nothing between start and fetch may return
  // early.
  int Send(const std::wstring& path) {
    progress.clear();
    client.Clear();
    client.request.params["access_token"] = kAccessToken;
    testing::internal::CaptureStderr();
    const int result = client.POSTfile(kRootFolder, {}, path, RecordProgress);
    errors = testing::internal::GetCapturedStderr();
    return result;
  }
};

// Before each chunk the callback gets the bytes still to send, and each chunk sent adds a dot to
// standard error. 70 MiB goes out as 32, 32 and 6, which reports 70, 38 and 6 MiB and prints three
// dots. An empty file has no chunk and no dot.
TEST(MultipartUpload, SendsTheFileAfterTheInterim100InChunksOf32MiB) {
  const struct {
    std::int64_t size;
    std::vector<std::int64_t> reports;
    std::string errors;
  } cases[] = {
      {0, {-1, -5, -2}, "transfer finished,"},
      {32 * kMiB, {-1, -5, 32 * kMiB, -2}, ".transfer finished,"},
      {32 * kMiB + 1, {-1, -5, 32 * kMiB + 1, 1, -2}, "..transfer finished,"},
      {70 * kMiB, {-1, -5, 70 * kMiB, 38 * kMiB, 6 * kMiB, -2}, "...transfer finished,"},
  };
  // All sizes share one service, so its log grows by a request per case and the boundaries of two
  // uploads can be compared at the end.
  Upload u;
  const std::string file_name = "upload.bin";
  const std::filesystem::path source = u.service.scratch() / file_name;
  // The head's length does not depend on the boundary's letters.
  const std::int64_t frame =
      static_cast<std::int64_t>(MultipartHead(std::string(64, '-'), file_name).size() +
                                MultipartTail(std::string(64, '-')).size());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    // The same name is rewritten for each size; opening the stream truncates it, so nothing of an
    // earlier case remains.
    MakeFile(source, c.size);
    ASSERT_EQ(u.Send(UTF8toWideChar(source.string())), 0);
    EXPECT_EQ(u.client.response.status, 200);
    EXPECT_EQ(progress, c.reports);
    EXPECT_EQ(u.errors, c.errors);
    EXPECT_TRUE(SameContent(source, u.service.root() / file_name));

    const LoggedRequest request = u.service.Requests().back();
    EXPECT_EQ(request.target, kUploadTarget);
    // Stops the test on a wrong count, because the loop below indexes four headers.
    ASSERT_EQ(request.headers.size(), 4u);
    const char* order[] = {"Content-Length", "Content-Type", "Expect", "Host"};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(request.headers[i].first, order[i]);
    // The announced length covers the part's head and tail as well as the file, so it is above 0
    // even for the empty file.
    EXPECT_EQ(request.Header("Content-Length"), std::to_string(frame + c.size));
    EXPECT_EQ(request.body_length, frame + c.size);
    EXPECT_EQ(request.Header("Expect"), "100-continue");
    EXPECT_TRUE(std::regex_match(request.Header("Content-Type"),
                                 std::regex("multipart/form-data; boundary=-{32}[0-9A-Za-z]{32}")));
  }
  const auto requests = u.service.Requests();
  EXPECT_NE(requests[0].Header("Content-Type"), requests[1].Header("Content-Type"))
      << "every upload draws a new boundary";
}

TEST(MultipartUpload, PartHeaderNamesTheFileAfterItsLastSeparator) {
  Upload u;
  const std::filesystem::path source = u.service.scratch() / "a b.txt";
  MakeFile(source, 1000);
  std::wstring backslashed = UTF8toWideChar(source.string());
  std::replace(backslashed.begin(), backslashed.end(), L'/', L'\\');
  for (const std::wstring& path : {UTF8toWideChar(source.string()), backslashed}) {
    // Removes the copy of the previous round, so that the second spelling of the path cannot pass
    // on the file the first one uploaded.
    std::filesystem::remove(u.service.root() / "a b.txt");
    ASSERT_EQ(u.Send(path), 0);
    EXPECT_EQ(u.client.response.status, 200);
    EXPECT_TRUE(SameContent(source, u.service.root() / "a b.txt"));
  }
}

TEST(MultipartUpload, RefusedHeadersAreTriedFiveTimesWithoutSendingTheFile) {
  Upload u;
  // The service turns the request down at its headers, where the client waits for the interim 100
  // before it sends a body.
  u.service.SetFaults(R"([{"reject_continue": 401}])");
  const std::filesystem::path source = u.service.scratch() / "refused.bin";
  MakeFile(source, 3 * kMiB);
  EXPECT_EQ(u.Send(UTF8toWideChar(source.string())), 1);
  EXPECT_EQ(u.client.response.status, 401);
  // After the leading -1 come five values from -5 to -1, one for each try. No positive value
  // appears, as no chunk was begun.
  EXPECT_EQ(progress, (std::vector<std::int64_t>{-1, -5, -4, -3, -2, -1}));
  EXPECT_EQ(u.errors, "");
  const auto requests = u.service.Requests();
  ASSERT_EQ(requests.size(), 5u);
  for (const auto& request : requests) {
    EXPECT_EQ(request.status, 401);
    EXPECT_EQ(request.body_length, 0);
  }
  // The tries do not all run over one connection: the fifth has another than the first.
  EXPECT_NE(requests[0].connection, requests[4].connection);
  EXPECT_FALSE(std::filesystem::exists(u.service.root() / "refused.bin"));
}

TEST(MultipartUpload, MissingFileOrDirectorySendsNothing) {
  Upload u;
  std::filesystem::create_directory(u.service.scratch() / "folder");
  for (const char* name : {"absent.bin", "folder"}) {
    EXPECT_EQ(u.Send(UTF8toWideChar((u.service.scratch() / name).string())), 1) << name;
    // Not even the leading -1 is reported, so the path is turned down before the transfer starts.
    EXPECT_TRUE(progress.empty()) << name;
  }
  EXPECT_TRUE(u.service.Requests().empty());
}

// The file loses its tail once the upload has begun: the upload fails, and the server never
// receives a byte that was not the file's, so it keeps nothing.
std::filesystem::path shrinking_file;
// A plain function cannot capture the path, hence the variable above, which must be set before the
// upload. The value 70 MiB comes before the first chunk, so the cut leaves that chunk its 32 MiB
// but the second only 8.
void ShrinkOnFirstChunk(std::int64_t value) {
  RecordProgress(value);
  if (value == 70 * kMiB) std::filesystem::resize_file(shrinking_file, 40 * kMiB);
}

TEST(MultipartUpload, FileShrinkingWhileSentFailsTheUpload) {
  Upload u;
  shrinking_file = u.service.scratch() / "shrinks.bin";
  MakeFile(shrinking_file, 70 * kMiB);
  // The test calls POSTfile itself because Send always passes RecordProgress, so it has to reset
  // the shared list and capture standard error on its own.
  progress.clear();
  u.client.request.params["access_token"] = kAccessToken;
  testing::internal::CaptureStderr();
  EXPECT_EQ(u.client.POSTfile(kRootFolder, {}, UTF8toWideChar(shrinking_file.string()),
                              ShrinkOnFirstChunk),
            1);
  // Only the first chunk earned its dot. The second was announced with 38 MiB left, then failed
  // for want of data, and neither the closing text nor -2 follows.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), ".");
  EXPECT_EQ(progress, (std::vector<std::int64_t>{-1, -5, 70 * kMiB, 38 * kMiB}));
  EXPECT_FALSE(std::filesystem::exists(u.service.root() / "shrinks.bin"));

  // The connection is not left inside the broken upload: the next request is read as one.
  u.client.Clear();
  u.client.request.params["access_token"] = kAccessToken;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(u.client.GET("/v1/user/profile"), 0);
  // If the service still waited for the missing body bytes, it would swallow this request as file
  // data and the reply would not come promptly.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(u.client.response.status, 200);
  // The service logs the broken upload when it notices the closed connection, which may come
  // after the profile request on the new connection.
  const auto requests = u.service.Requests();
  EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [](const auto& request) {
    return request.method == "GET" && request.status == 200;
  }));
  // The log may or may not hold the broken POST by now, so the loop accepts its absence and only
  // rules out that it succeeded.
  for (const auto& request : requests) {
    EXPECT_TRUE(request.method != "POST" || request.status != 200);
  }
}

}  // namespace
