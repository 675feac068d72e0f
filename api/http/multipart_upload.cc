// Uploading one local file as multipart/form-data: the headers go first with
// "Expect: 100-continue", and the file follows in large chunks only once the server agreed.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "api/http/multipart_body.h"
#include "api/http/request_target.h"
#include "api/http_client.h"
#include "platform/sigpipe_guard.h"

namespace {

constexpr std::int64_t kChunkSize = 0x2000000;  // 32 MiB

void Report(HttpsClient::ProgressCallback callback, std::int64_t value) {
  if (callback) callback(value);
}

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

int HttpsClient::POSTfile(std::string URI, std::map<std::string, std::string>,
                          std::wstring filename, ProgressCallback callback) {
  SetRequestLine("POST", TargetWithQuery(URI, request.params));
  const std::string path = LocalFilePath(filename);
  // A directory opens as a stream here, but it is not a file that can be uploaded.
  std::error_code no_throw;
  if (!std::filesystem::is_regular_file(path, no_throw)) return 1;
  std::ifstream infile(path, std::ios::binary);
  if (!infile) return 1;
  return sendfile(infile, UploadFileName(filename), callback);
}

int HttpsClient::sendfile(std::ifstream& infile, std::string filename, ProgressCallback callback) {
  platform::SigpipeGuard no_sigpipe;
  const std::int64_t size = MeasureFile(infile);
  if (size < 0) return 1;
  Report(callback, -1);
  const std::string boundary = MakeBoundary();
  const std::string head = MultipartHead(boundary, filename);
  const std::string tail = MultipartTail(boundary);
  AddHostHeader();
  AddHeader("Content-Length", std::to_string(head.size() + tail.size() + size));
  AddHeader("Expect", "100-continue");
  AddHeader("Content-Type", "multipart/form-data; boundary=" + boundary);
  if (!AwaitContinue(callback)) return 1;
  if (!SendFileBody(infile, size, head, tail, callback)) {
    // Closing tells the server that the body is incomplete; nothing else may complete it.
    Disconnect();
    return 1;
  }
  return ReceiveResponse() ? 0 : 1;
}

// Sends the headers until the server answers 100; a final answer instead (a refusal) costs the
// attempt, so no file byte ever follows a refusal. `response.status` keeps the last status.
bool HttpsClient::AwaitContinue(ProgressCallback callback) {
  for (int left = kAttempts; left >= 1; --left) {
    Report(callback, -left);
    if (!EnsureConnected()) continue;
    WriteRequestHead();
    Flush();
    if (ReceiveContinue()) return true;
    Disconnect();
  }
  return false;
}

// The head, the file in chunks of at most 32 MiB, then the tail. False when the file yields
// fewer bytes than it had when measured or the connection takes fewer than offered.
bool HttpsClient::SendFileBody(std::ifstream& infile, std::int64_t size, const std::string& head,
                               const std::string& tail, ProgressCallback callback) {
  WriteBytes(head.data(), head.size());
  std::vector<char> chunk(static_cast<std::size_t>(std::min(size, kChunkSize)));
  for (std::int64_t remaining = size; remaining > 0;) {
    Report(callback, remaining);
    const std::int64_t count = std::min(remaining, kChunkSize);
    infile.read(chunk.data(), count);
    if (infile.gcount() != count) return false;
    if (!WriteBytes(chunk.data(), static_cast<std::size_t>(count))) return false;
    remaining -= count;
    std::fputs(".", stderr);
  }
  Report(callback, -2);
  WriteBytes(tail.data(), tail.size());
  Flush();
  std::fputs("transfer finished,", stderr);
  return true;
}
