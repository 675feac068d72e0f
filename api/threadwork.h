// A download worker: one thread with a connection of its own that fetches the byte ranges its
// master assigns, one at a time, and hands each reply body back. Internal.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "api/http_client.h"
#include "platform/signal.h"

// Hand-over: the master writes `offset` and `len` and then sets `readySlave`; the worker writes
// `partial`, `content_range` and `buf` and then sets `readyMaster`, and the master reads them only
// after taking that signal. `master_retry` belongs to the master alone. The worker ends at its next
// test of `die` once the master gave it up; the master follows every give-up with `readySlave`,
// which also cuts short the worker's pause before a repeated request.
class threadwork {
 public:
  static constexpr std::int32_t retrymax = 30;  // failed requests in a row that end the worker
  static constexpr std::int32_t master_retrymax = 5;  // re-requests of one chunk by the master

  // Opens a connection of its own (the process ends when that fails, as for any client).
  threadwork(std::string url, std::string token);
  // Works over `connection`, one that an earlier download opened.
  threadwork(std::string url, std::string token, std::unique_ptr<HttpsClient> connection);
  threadwork(const threadwork&) = delete;
  threadwork& operator=(const threadwork&) = delete;

  // The worker loop, on the worker's own thread: waits for a range, fetches it (repeating a
  // failed request after a pause), hands the body over, until the master gives it up. After
  // `retrymax` failures in a row it sets `failDownload` and ends.
  void DoWork();
  // Interrupts the connection from the master's thread: an exchange in progress fails at once,
  // and so does every later one.
  void Abort();
  // The connection, when it can serve another download: never aborted, and its last exchange
  // ended with a complete reply. Null otherwise. Only once the worker's thread has ended.
  std::unique_ptr<HttpsClient> ReleaseConnection();
  // Releases the connection, the buffer and the strings.
  void Dispose();

  std::unique_ptr<HttpsClient> kumulo;
  std::string access_token;
  std::string URI;
  std::int32_t retrycount = retrymax;
  std::int32_t master_retry = master_retrymax;
  bool partial = false;  // the last reply was a 206
  platform::Signal readySlave;
  platform::Signal readyMaster;
  platform::StopToken die;
  platform::Signal* failDownload = nullptr;  // the download's, not owned
  std::int64_t offset = 0;
  std::int64_t len = 0;
  std::vector<char> buf;      // body of the last reply of 200 or 206
  std::string content_range;  // its Content-Range header, "" when it had none

 private:
  bool FetchUntilReplied();
  bool Fetch();

  std::chrono::milliseconds retry_pause;
  bool exchange_complete = true;     // the worker's thread only
  std::atomic<bool> aborted{false};  // set by the master
};
