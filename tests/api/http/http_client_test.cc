// The HTTPS client against the local service over TLS on loopback; the service's request log is
// the evidence of what went over the wire.
#include "api/http_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <set>
#include <thread>

#include "api/client_settings.h"
#include "tests/support/closed_port.h"
#include "tests/support/service_clients.h"
#include "tests/support/service_fixture.h"

namespace {

using kumulo_test::Connections;
using kumulo_test::EncodedName;
using kumulo_test::kAccessToken;
using kumulo_test::LocalService;
using kumulo_test::LoggedRequest;
using kumulo_test::SettingsFor;
using Headers = std::vector<std::pair<std::string, std::string>>;
using namespace std::chrono_literals;

// The access token as a query must carry it, with slash, plus and equals sign percent-encoded. A
// bare plus would be read as a space by a form decoder.
const std::string kEncodedToken = "test%2Ftoken%2Bfor%3Dclients";
const std::string kProfile = "/v1/user/profile";

// Built from the byte range, so zero bytes and the exact length take part in comparisons.
std::string Body(const HttpsClient& client) {
  return std::string(client.response.body.begin(), client.response.body.end());
}

std::string FileTarget(const std::string& name) { return "/v1/files/" + EncodedName(name) + "/"; }

// The temporary stream is closed at the end of the statement, so the content is in the file before
// the next request asks for it.
void WriteFile(const std::filesystem::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// The client of a test: a fresh one, with the access token as its only query parameter.
struct Fixture {
  // Declared first because the client is made from the service's settings. Members are destroyed
  // in reverse order, so the client goes while the service still runs.
  LocalService service;
  const std::unique_ptr<HttpsClient> made = MakeHttpsClient(SettingsFor(service));
  HttpsClient& client = *made;

  // Called before a request so that headers, body and reply of the one before do not mix with it.
  // The token is set after clearing.
  void Prepare() {
    client.Clear();
    client.request.params["access_token"] = kAccessToken;
  }
};

// The exit check runs its statement in a child process, so the expected end with status 2 does not
// end the test program. The pattern is anchored at both ends and thus covers the whole error
// output.
TEST(HttpsClientConnect, NothingListeningEndsTheProcessWithStatus2) {
  const kumulo_test::ClosedPort closed;
  ClientSettings settings;
  settings.port = closed.port();
  EXPECT_EXIT(MakeHttpsClient(settings), testing::ExitedWithCode(2),
              "^cannot connect to localhost:" + std::to_string(closed.port()) +
                  ": Connection refused\n$");
}

TEST(HttpsClientConnect, ForeignOrWrongCertificateEndsTheProcessWithStatus2) {
  // 20: the chain does not lead to the trust anchor; 62: the certificate names another host.
  const std::pair<const char*, const char*> cases[] = {
      {"foreign-server", "^Certificate verification error: 20\n$"},
      {"wronghost-server", "^Certificate verification error: 62\n$"},
  };
  for (const auto& [certificate, message] : cases) {
    // A service of its own for each certificate, since the certificate is chosen when the service
    // is made.
    LocalService service(certificate);
    EXPECT_EXIT(MakeHttpsClient(SettingsFor(service)), testing::ExitedWithCode(2), message)
        << certificate;
  }
}

// The certificate must be checked on a later connection as on the first. Here a failed check makes
// the request return 1 instead of ending the process, and the token must not reach the other
// server.
TEST(HttpsClientConnect, EveryReconnectionAuthenticatesTheServerAgain) {
  for (const char* certificate : {"foreign-server", "wronghost-server"}) {
    auto trusted = std::make_unique<LocalService>();
    // Remembered before the first service is destroyed, because the second must listen on the same
    // port for the client to find it.
    const int port = trusted->port();
    const std::unique_ptr<HttpsClient> client = MakeHttpsClient(SettingsFor(*trusted));
    trusted.reset();  // the connection is gone; the next request must connect again
    LocalService impostor(certificate, port);
    client->request.params["access_token"] = kAccessToken;
    EXPECT_EQ(client->GET(kProfile), 1) << certificate;
    EXPECT_TRUE(impostor.Requests().empty()) << certificate << ": a request reached the impostor";
  }
}

// Each verb against the service: the request line and headers as logged, and the effect.
TEST(HttpsClientVerbs, SendTheExactRequestAndReadTheReply) {
  // Query parameters are added to GET requests and to requests with a form, joined by "?" or, when
  // the target already has a query, by "&". Requests without a form go to the target exactly as
  // given, which is why the plain DELETE carries no token and is answered with 401. An empty form
  // sends its content type but no length.
  const struct {
    const char* what;
    std::function<int(HttpsClient&)> call;
    std::string method, target;
    Headers headers;
    std::int64_t body_length;
    int status;
    std::function<bool(const std::filesystem::path&)> effect;
  } cases[] = {
      {"GET with a query", [](HttpsClient& c) { return c.GET(kProfile); }, "GET",
       kProfile + "?access_token=" + kEncodedToken, Headers{{"Host", "localhost"}}, 0, 200,
       nullptr},
      {"GET after an existing query", [](HttpsClient& c) { return c.GET("/v1/folders/?depth=0"); },
       "GET", "/v1/folders/?depth=0&access_token=" + kEncodedToken, Headers{{"Host", "localhost"}},
       0, 200, nullptr},
      {"POST with a form, the caller's headers in name order",
       [](HttpsClient& c) {
         // Added out of order to show the rule: names are sorted on the wire, while two headers
         // with the same name keep the order in which they were added, b=2 before a=1. The length
         // of 19 is that of "folder_name=" with 12 bytes and the folder name with 7, its space
         // taking one byte.
         c.AddHeader("Referer", "https://localhost/");
         c.AddHeader("Cookie", "b=2");
         c.AddHeader("Cookie", "a=1");
         return c.POST("/v1/folders/", {{"folder_name", "New one"}});
       },
       "POST", "/v1/folders/?access_token=" + kEncodedToken,
       Headers{{"Content-Length", "19"},
               {"Content-Type", "application/x-www-form-urlencoded"},
               {"Cookie", "b=2"},
               {"Cookie", "a=1"},
               {"Host", "localhost"},
               {"Referer", "https://localhost/"}},
       19, 200, [](const auto& root) { return std::filesystem::is_directory(root / "New one"); }},
      {"POST with a form after an existing query",
       [](HttpsClient& c) {
         return c.POST("/v1/folders?operation=rename",
                       {{"from", "/" + EncodedName("Old")}, {"filename", "Renamed"}});
       },
       "POST", "/v1/folders?operation=rename&access_token=" + kEncodedToken,
       Headers{{"Content-Length", "29"},
               {"Content-Type", "application/x-www-form-urlencoded"},
               {"Host", "localhost"}},
       29, 200, [](const auto& root) { return std::filesystem::is_directory(root / "Renamed"); }},
      {"DELETE with a form",
       [](HttpsClient& c) {
         return c._DELETE("/v1/folders", {{"path", "/" + EncodedName("Old")}});
       },
       "DELETE", "/v1/folders?access_token=" + kEncodedToken,
       Headers{{"Content-Length", "12"},
               {"Content-Type", "application/x-www-form-urlencoded"},
               {"Host", "localhost"}},
       12, 200, [](const auto& root) { return !std::filesystem::exists(root / "Old"); }},
      {"POST of the caller's own body",
       [](HttpsClient& c) {
         // A body set by the caller gets its length added, 15 bytes here, but the content type has
         // to come from the caller, and so does the token in the target.
         const std::string form = "folder_name=Raw";
         c.request.body.assign(form.begin(), form.end());
         c.AddHeader("Content-Type", "application/x-www-form-urlencoded");
         return c.POST("/v1/folders/?access_token=" + kEncodedToken);
       },
       "POST", "/v1/folders/?access_token=" + kEncodedToken,
       Headers{{"Content-Length", "15"},
               {"Content-Type", "application/x-www-form-urlencoded"},
               {"Host", "localhost"}},
       15, 200, [](const auto& root) { return std::filesystem::is_directory(root / "Raw"); }},
      {"DELETE without a body", [](HttpsClient& c) { return c._DELETE("/v1/files"); }, "DELETE",
       "/v1/files", Headers{{"Host", "localhost"}}, 0, 401, nullptr},
      {"POST with an empty form", [](HttpsClient& c) { return c.POST("/v1/folders/", {}); }, "POST",
       "/v1/folders/?access_token=" + kEncodedToken,
       Headers{{"Content-Type", "application/x-www-form-urlencoded"}, {"Host", "localhost"}}, 0,
       400, nullptr},
  };
  // One client serves all cases, so that the check after the loop can tell whether the connection
  // was kept across them.
  Fixture f;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The rename and delete cases use up this folder, so it is put back before each case; if it is
    // still there the call does nothing.
    std::filesystem::create_directories(f.service.root() / "Old");
    f.Prepare();
    // The log grows over the cases. Comparing with its size before the call proves that one call
    // sent exactly one request.
    const size_t logged = f.service.Requests().size();
    // Result 0 means that a whole reply was read, whatever its status; the cases answered with 400
    // and 401 expect it too.
    ASSERT_EQ(c.call(f.client), 0);
    EXPECT_EQ(f.client.response.status, c.status) << Body(f.client);
    const auto requests = f.service.Requests();
    ASSERT_EQ(requests.size(), logged + 1);
    EXPECT_EQ(requests.back().method, c.method);
    EXPECT_EQ(requests.back().target, c.target);
    EXPECT_EQ(f.client.request.uri, c.target);
    EXPECT_EQ(f.client.request.line, c.method + " " + c.target + " HTTP/1.1\r\n");
    EXPECT_EQ(requests.back().headers, c.headers);
    EXPECT_EQ(requests.back().body_length, c.body_length);
    // Cases without a visible effect hold an empty function, and calling that would throw.
    if (c.effect) {
      EXPECT_TRUE(c.effect(f.service.root()));
    }
  }
  EXPECT_EQ(Connections(f.service.Requests()).size(), 1u) << "the connection was not kept";
}

// The status line and the reason keep their line ending, so callers that compare them have to
// include it.
TEST(HttpsClientResponse, StatusReasonHeadersAndBody) {
  Fixture f;
  WriteFile(f.service.root() / "data.bin", "0123456789");
  f.Prepare();
  ASSERT_EQ(f.client.GET(FileTarget("data.bin")), 0);
  EXPECT_EQ(f.client.response.line, "HTTP/1.1 200 OK\r\n");
  EXPECT_EQ(f.client.response.status, 200);
  EXPECT_EQ(f.client.response.reason, "OK\r\n");
  EXPECT_EQ(f.client.GetResponseHeader("Content-Length"), "10");
  EXPECT_EQ(f.client.GetResponseHeader("content-length"), "");  // names are matched exactly
  EXPECT_EQ(f.client.GetResponseHeader("Location"), "");
  EXPECT_EQ(Body(f.client), "0123456789");

  // Clearing empties the reply but leaves the request's address readable afterwards.
  f.client.Clear();
  EXPECT_EQ(f.client.response.status, 0);
  EXPECT_TRUE(f.client.response.headers.empty() && f.client.response.body.empty());
  EXPECT_EQ(f.client.request.uri, FileTarget("data.bin") + "?access_token=" + kEncodedToken);
}

TEST(HttpsClientResponse, PrintShowsRequestAndResponse) {
  Fixture f;
  WriteFile(f.service.root() / "data.bin", "body bytes");
  f.Prepare();
  ASSERT_EQ(f.client.GET(FileTarget("data.bin")), 0);
  testing::internal::CaptureStdout();
  f.client.Print();
  const std::string printed = testing::internal::GetCapturedStdout();
  // Fixed text ends with the status line. The response headers after it are looked up one by one
  // instead, so the test does not depend on their order.
  const std::string request_part = ">>>>>request>>>>>\n" + f.client.request.line +
                                   "Host: localhost\n\n\n<<<<<<Response<<<<<<\n" +
                                   "HTTP/1.1 200 OK\r\n";
  EXPECT_EQ(printed.substr(0, request_part.size()), request_part);
  EXPECT_NE(printed.find("Content-Length: 10\n"), std::string::npos);
  // Twelve characters are the two line breaks and the ten bytes of the body, so nothing may be
  // printed after the body.
  EXPECT_EQ(printed.substr(printed.size() - 12), "\n\nbody bytes");
}

// Bodies framed by the length in any letter case, by chunks, by the end of the stream, or empty.
TEST(HttpsClientResponse, BodyFraming) {
  // A body with a length or in chunks has a known end, so the connection can serve the next
  // request. A body that runs to the end of the stream uses its connection up.
  const struct {
    const char* what;
    const char* faults;
    std::string content;
    bool connection_kept;
  } cases[] = {
      {"Content-Length", "[]", std::string(100000, 'x'), true},
      {"content-length in lower case", R"([{"lowercase_headers": true}])", "lower", true},
      {"chunks", R"([{"chunked": 3000}])", std::string(100000, 'c'), true},
      {"one byte per chunk", R"([{"chunked": 1}])", "tiny chunks", true},
      {"no chunk at all", R"([{"chunked": 10}])", "", true},
      {"no length: to the end of the stream", R"([{"no_content_length": true}])",
       std::string(50000, 'y'), false},
      {"Content-Length 0", "[]", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    f.service.SetFaults(c.faults);
    WriteFile(f.service.root() / "data.bin", c.content);
    f.Prepare();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(f.client.GET(FileTarget("data.bin")), 0);
    // A client that kept waiting for more bytes after the body was complete would return the right
    // content, but late; the time limit catches that.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(f.client.response.status, 200);
    EXPECT_EQ(Body(f.client), c.content);

    f.Prepare();  // the next request reuses the connection only when the body had a length
    ASSERT_EQ(f.client.GET(kProfile), 0);
    const auto requests = f.service.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // Compares the connection numbers of the two requests, as the replies alone would look the
    // same either way.
    EXPECT_EQ(requests[0].connection == requests[1].connection, c.connection_kept);
  }
}

// A reply cut short, broken or unreadable is no reply: the request goes out again on a new
// connection, five times at most, and a body is never handed over incomplete or undecoded.
TEST(HttpsClientRetry, IncompleteRepliesAreSentAgainUpToFiveTimes) {
  // A fault with a count ends after that many replies: count 4 spoils four attempts and the fifth,
  // the last one allowed, succeeds. A fault without a count lasts, so the request fails after
  // five.
  const struct {
    const char* faults;
    int result;
    size_t attempts;
  } cases[] = {
      {R"([{"close": true}])", 1, 5},
      {R"([{"status_line_only": 200}])", 1, 5},
      {R"([{"partial_body": 5}])", 1, 5},
      {R"([{"partial_body": 5, "count": 1}])", 0, 2},
      {R"([{"status_line_only": 200, "count": 4}])", 0, 5},
      {R"([{"chunked": 100, "partial_body": 150}])", 1, 5},  // cut inside the second chunk
      {R"([{"chunked": 100, "partial_body": 150, "count": 1}])", 0, 2},
      {R"([{"malformed_chunk": true, "count": 2}])", 0, 3},
      {R"([{"transfer_encoding": "gzip"}])", 1, 5},
      {R"([{"content_length": 2000000000}])", 1, 5},  // far more announced than sent
      {R"([{"long_header": 100000}])", 1, 5},         // a header line beyond 64 KiB
  };
  // Longer than the 5 and 150 bytes that the cut replies send, so those replies are really
  // incomplete.
  const std::string content(1000, 'z');
  for (const auto& c : cases) {
    SCOPED_TRACE(c.faults);
    // A new service and client for each case, so that the request log and the fault counts start
    // from nothing.
    Fixture f;
    WriteFile(f.service.root() / "data.bin", content);
    f.service.SetFaults(c.faults);
    f.Prepare();
    EXPECT_EQ(f.client.GET(FileTarget("data.bin")), c.result);
    // After the last failed attempt the reply must look like none at all: status 0 and an empty
    // body, not the part that came.
    EXPECT_EQ(f.client.response.status, c.result == 0 ? 200 : 0);
    EXPECT_EQ(Body(f.client), c.result == 0 ? content : "");
    const auto requests = f.service.Requests();
    EXPECT_EQ(requests.size(), c.attempts);
    // As many connections as attempts: what is left on a broken connection could be taken for the
    // start of the next reply.
    EXPECT_EQ(Connections(requests).size(), c.attempts);
  }
}

// Five attempts at a reply that announces 2,000,000,000 bytes and sends 1,000 claim memory only
// as far as the bytes that came.
TEST(HttpsClientResponse, AnnouncedLengthClaimsMemoryOnlyAsBytesArrive) {
  Fixture f;
  WriteFile(f.service.root() / "data.bin", std::string(1000, 'z'));
  f.service.SetFaults(R"([{"content_length": 2000000000}])");
  f.Prepare();
  EXPECT_EQ(f.client.GET(FileTarget("data.bin")), 1);
  EXPECT_EQ(f.service.Requests().size(), 5u);
  // Capacity is checked and not size, because a vector emptied with clear() keeps its memory and a
  // huge reservation would still show. The bound of 1 MiB leaves room for buffers but is far below
  // the announced length.
  EXPECT_LE(f.client.response.body.capacity(), std::size_t{1} << 20);
}

TEST(HttpsClientRetry, IdleConnectionClosedByTheServerCostsOneAttempt) {
  Fixture f;
  f.service.SetFaults(R"([{"idle_close_seconds": 0.2}])");
  f.Prepare();
  ASSERT_EQ(f.client.GET(kProfile), 0);
  // Three times the idle limit of 0.2 seconds, so the server has closed the connection by the time
  // the second request starts.
  std::this_thread::sleep_for(600ms);
  f.Prepare();
  EXPECT_EQ(f.client.GET(kProfile), 0);
  EXPECT_EQ(f.client.response.status, 200);
  const auto requests = f.service.Requests();
  ASSERT_EQ(requests.size(), 2u);
  // The number rises by exactly one, so the retry succeeded on the first new connection. The write
  // into the closed one left no entry in the log.
  EXPECT_EQ(requests[1].connection, requests[0].connection + 1) << "one new connection, no more";
}

// Download workers each own a client on a thread of their own, made while others are in use.
TEST(HttpsClientThreads, ClientsOnSeveralThreadsWorkSideBySide) {
  LocalService service;
  const std::string content(3 << 20, 'w');
  WriteFile(service.root() / "data.bin", content);
  // Declared after the service and the content on purpose. The futures come from std::async and
  // wait for their threads when destroyed, so no worker can outlive what it uses by reference.
  std::vector<std::future<bool>> workers;
  for (int i = 0; i < 4; ++i) {
    // The launch policy forces a thread for each worker; the default could run them one after
    // another inside get().
    workers.push_back(std::async(std::launch::async, [&] {
      const std::unique_ptr<HttpsClient> client = MakeHttpsClient(SettingsFor(service));
      bool all_whole = true;
      for (int round = 0; round < 3; ++round) {
        client->Clear();
        client->request.params["access_token"] = kAccessToken;
        // "&=" does not stop at a failure, so all rounds run, while the "&&" compares the body
        // only after a successful request.
        all_whole &= client->GET(FileTarget("data.bin")) == 0 && Body(*client) == content;
      }
      return all_whole;
    }));
  }
  for (auto& worker : workers) EXPECT_TRUE(worker.get());
  // Four workers with three rounds each make twelve requests, yet only four connections: each
  // client keeps its own and shares it with none.
  EXPECT_EQ(Connections(service.Requests()).size(), 4u);
}

// Writing a large body into a connection that the server has closed raises SIGPIPE; it must cost
// the attempt, not the process.
TEST(HttpsClientRetry, LargeBodyIntoAClosedConnectionIsSentAgain) {
  Fixture f;
  f.service.SetFaults(R"([{"idle_close_seconds": 0.2}])");
  f.Prepare();
  ASSERT_EQ(f.client.GET(kProfile), 0);
  std::this_thread::sleep_for(600ms);
  f.client.Clear();
  // One MiB, so that the body is not likely to vanish into socket buffers in a single write before
  // the closed connection is noticed.
  f.client.request.body.assign(1 << 20, 'b');
  // A request without a form goes to the target as given, so the token is written into it here.
  EXPECT_EQ(f.client.POST(kProfile + "?access_token=" + kEncodedToken), 0);
  const auto requests = f.service.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].body_length, 1 << 20);
  // The status itself does not matter; what counts is that the client read the reply that the
  // service logged for this request.
  EXPECT_EQ(f.client.response.status, requests[1].status);
}

// A service that takes the request and never answers costs two receive time-outs, the second on a
// new connection, and the exchange says that it ended in silence; one that closes the connection
// is asked five times, and that is no silence. The client's own receive time-out is short.
TEST(HttpsClientRetry, ASilentServiceIsAskedOnceMoreAndTheExchangeSaysItTimedOut) {
  LocalService service;
  ClientSettings settings = SettingsFor(service);
  // Shorter than the stall of one second set below, so both attempts run out of time before an
  // answer could come.
  settings.receive_timeout = 300ms;
  const std::unique_ptr<HttpsClient> client = MakeHttpsClient(settings);
  service.SetFaults(R"([{"stall_seconds": 1}])");
  client->request.params["access_token"] = kAccessToken;
  EXPECT_EQ(client->GET(kProfile), 1);
  EXPECT_TRUE(client->TimedOut());
  std::this_thread::sleep_for(1500ms);  // a stalled request is logged when its stall ends
  EXPECT_EQ(service.Requests().size(), 2u);
  service.SetFaults(R"([{"close": true}])");
  client->Clear();
  client->request.params["access_token"] = kAccessToken;
  EXPECT_EQ(client->GET(kProfile), 1);
  // The mark belongs to the latest exchange: the earlier time-out must not show once a later
  // request fails for another reason.
  EXPECT_FALSE(client->TimedOut());
  // Two requests from the silent service and five from the one that closes make seven.
  EXPECT_EQ(service.Requests().size(), 7u);
}

// The service is not on the build's port: a client made with settings connects to their port.
TEST(HttpsClientSettings, ConnectsToThePortOfItsSettings) {
  // Port 0 lets the system pick a free port.
  LocalService service("server", 0);
  // Guards the meaning of the test: on the build's own port, a client that ignored its settings
  // would pass as well.
  ASSERT_NE(service.port(), LocalService::BuildPort());
  ClientSettings settings;
  settings.port = service.port();
  const std::unique_ptr<HttpsClient> client = MakeHttpsClient(settings);
  client->request.params["access_token"] = kAccessToken;
  ASSERT_EQ(client->GET(kProfile), 0);
  EXPECT_EQ(client->response.status, 200);
  ASSERT_EQ(service.Requests().size(), 1u);
  EXPECT_EQ(service.Requests()[0].target, kProfile + "?access_token=" + kEncodedToken);
}

TEST(HttpsClientControls, AbortEndsABlockedExchangeAtOnceUntilReset) {
  Fixture f;
  // The stall is far longer than the three seconds allowed below, so only the abort can explain an
  // early end.
  f.service.SetFaults(R"([{"stall_seconds": 20}])");
  f.Prepare();
  const auto start = std::chrono::steady_clock::now();
  // The request blocks its thread, so it runs on another one and leaves this one free to abort it.
  auto exchange = std::async(std::launch::async, [&] { return f.client.GET(kProfile); });
  // Gives the request time to be sent and to wait for its answer, so that the abort meets a
  // blocked exchange and not one that has yet to start.
  std::this_thread::sleep_for(300ms);
  f.client.Abort();
  // Also waits until the other thread has left the client, which is then used from this thread
  // again.
  EXPECT_EQ(exchange.get(), 1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
  EXPECT_EQ(f.client.GET(kProfile), 1) << "an aborted client must not reconnect by itself";

  // Faults are lifted before the reset, so that the request after it can be answered and shows
  // that the client is usable again.
  f.service.SetFaults("[]");
  f.client.Reset();
  f.client.Reset();  // resetting a client that is not connected changes nothing
  f.Prepare();
  EXPECT_EQ(f.client.GET(kProfile), 0);
  EXPECT_EQ(f.client.response.status, 200);
}

}  // namespace
