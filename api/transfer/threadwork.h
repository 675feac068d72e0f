// A download worker: one thread with a connection of its own that fetches the byte ranges its
// master assigns, one at a time, and hands each reply body back. Internal.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "api/client_settings.h"
#include "api/http_client.h"
#include "platform/signal.h"

// Hand-over: the master writes `offset` and `len` and then sets `readySlave`; the worker writes
// `partial`, `refused`, `unreachable`, `content_range` and `buf` and then sets `readyMaster`, and
// the master reads them only after taking that signal. A reply of 200 or 206 is handed over with
// `refused` 0; a final status (HttpsClient::IsWorthRepeating() says no) is handed over at once in
// `refused`, and the worker waits for the master to ask again or to end it. A worker that cannot
// connect at all sets `unreachable`, hands that over and ends: its range is the master's again.
// `master_retry` belongs to the master alone. The worker ends at its next test of `die` once the
// master gave it up; the master follows every give-up with `readySlave`, which also cuts short the
// worker's pause before a repeated request.
class threadwork {
 public:
  static constexpr std::int32_t retrymax = 30;  // failed requests in a row that end the worker
  static constexpr std::int32_t master_retrymax = 5;  // re-requests of one chunk by the master

  // Connects on its own thread, at its first request, with the port and receive time-out of
  // `settings`; a connection that cannot be made ends the worker, never the process. Pauses
  // before a repeated request for the settings' retry pause.
  threadwork(std::string url, std::string token, const ClientSettings& settings);
  // Works over `connection`, one that an earlier download of the same API object opened.
  threadwork(std::string url, std::string token, std::unique_ptr<HttpsClient> connection,
             const ClientSettings& settings);
  threadwork(const threadwork&) = delete;
  threadwork& operator=(const threadwork&) = delete;

  // The worker loop, on the worker's own thread: waits for a range, fetches it (repeating a
  // request that failed or got a status worth repeating, after a pause), hands the reply over,
  // until the master gives it up. After `retrymax` failures in a row it sets `failDownload` and
  // ends.
  void DoWork();
  // Interrupts the connection from the master's thread: an exchange in progress fails at once,
  // and so does every later one.
  void Abort();
  // The connection, when it can serve another download: never aborted, and its last exchange
  // ended with a complete reply. Null otherwise. Only once the worker's thread has ended.
  std::unique_ptr<HttpsClient> ReleaseConnection();
  // Releases the connection, the buffer and the strings.
  void Dispose();
  // Response bytes received on the worker's connection so far; from any thread while the worker
  // runs.
  std::uint64_t ReceivedBytes() const { return kumulo ? kumulo->ReceivedBytes() : 0; }

  std::unique_ptr<HttpsClient> kumulo;
  std::string access_token;
  std::string URI;
  std::int32_t retrycount = retrymax;
  std::int32_t master_retry = master_retrymax;
  bool partial = false;      // the last reply was a 206
  std::int32_t refused = 0;  // the final status of the last reply, 0 for 200 and 206
  bool unreachable = false;  // no connection could be made; the worker has ended
  platform::Signal readySlave;
  platform::Signal readyMaster;
  platform::StopToken die;
  platform::Signal* failDownload = nullptr;  // the download's, not owned
  std::int64_t offset = 0;
  std::int64_t len = 0;
  std::vector<char> buf;      // body of the last reply of 200 or 206
  std::string content_range;  // its Content-Range header, "" when it had none

 private:
  enum class Reply { usable, refused, again, unreachable };

  bool FetchUntilReplied();
  Reply Fetch();

  std::chrono::milliseconds retry_pause;
  bool exchange_complete = true;     // the worker's thread only
  std::atomic<bool> aborted{false};  // set by the master
};
