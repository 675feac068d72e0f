#include "api/http/multipart_upload.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "api/http/multipart_body.h"
#include "platform/sigpipe_guard.h"

namespace {

constexpr std::int64_t kChunkSize = 0x2000000;  // 32 MiB

// The size of the open file, leaving it positioned at its start; -1 when it cannot be measured.
std::int64_t MeasureFile(std::ifstream& infile) {
  infile.seekg(0, std::ios::end);
  const std::streamoff end = infile.tellg();
  infile.clear();
  infile.seekg(0, std::ios::beg);
  const std::streamoff begin = infile.tellg();
  return end < 0 || begin < 0 ? -1 : static_cast<std::int64_t>(end - begin);
}

}  // namespace

MultipartUpload::MultipartUpload(HttpExchange& exchange, HttpsClient::request_data& request,
                                 HttpsClient::response_data& response,
                                 HttpsClient::ProgressCallback callback)
    : exchange_(exchange), request_(request), response_(response), callback_(callback) {}

bool MultipartUpload::Send(const std::wstring& filename) {
  const std::string path = LocalFilePath(filename);
  // A directory opens as a stream here, but it is not a file that can be uploaded.
  std::error_code no_throw;
  if (!std::filesystem::is_regular_file(path, no_throw)) return false;
  std::ifstream infile(path, std::ios::binary);
  return infile && SendOpenFile(infile, UploadFileName(filename));
}

bool MultipartUpload::SendOpenFile(std::ifstream& infile, const std::string& name) {
  platform::SigpipeGuard no_sigpipe;
  const std::int64_t size = MeasureFile(infile);
  if (size < 0) return false;
  Report(-1);
  const std::string boundary = MakeBoundary();
  const std::string head = MultipartHead(boundary, name);
  const std::string tail = MultipartTail(boundary);
  AddHostHeader(request_);
  request_.headers.emplace("Content-Length", std::to_string(head.size() + tail.size() + size));
  request_.headers.emplace("Expect", "100-continue");
  request_.headers.emplace("Content-Type", "multipart/form-data; boundary=" + boundary);
  if (!AwaitContinue()) return false;
  if (!SendFileBody(infile, size, head, tail)) {
    // Closing tells the server that the body is incomplete; nothing else may complete it.
    exchange_.connection().Disconnect();
    return false;
  }
  return exchange_.ReceiveResponse(response_);
}

// Sends the headers until the server answers 100; a final answer instead (a refusal) costs the
// attempt, so no file byte ever follows a refusal. `response.status` keeps the last status.
bool MultipartUpload::AwaitContinue() {
  for (int left = kExchangeAttempts; left >= 1; --left) {
    Report(-left);
    if (!exchange_.connection().EnsureConnected()) continue;
    exchange_.WriteHead(request_);
    exchange_.connection().Flush();
    if (exchange_.ReceiveContinue(response_)) return true;
    exchange_.connection().Disconnect();
  }
  return false;
}

// The head, the file in chunks of at most 32 MiB, then the tail. False when the file yields
// fewer bytes than it had when measured or the connection takes fewer than offered.
bool MultipartUpload::SendFileBody(std::ifstream& infile, std::int64_t size,
                                   const std::string& head, const std::string& tail) {
  exchange_.Write(head.data(), head.size());
  std::vector<char> chunk(static_cast<std::size_t>(std::min(size, kChunkSize)));
  for (std::int64_t remaining = size; remaining > 0;) {
    Report(remaining);
    const std::int64_t count = std::min(remaining, kChunkSize);
    infile.read(chunk.data(), count);
    if (infile.gcount() != count) return false;
    if (!exchange_.Write(chunk.data(), static_cast<std::size_t>(count))) return false;
    remaining -= count;
    std::fputs(".", stderr);
  }
  Report(-2);
  exchange_.Write(tail.data(), tail.size());
  exchange_.connection().Flush();
  std::fputs("transfer finished,", stderr);
  return true;
}

void MultipartUpload::Report(std::int64_t value) const {
  if (callback_) callback_(value);
}
