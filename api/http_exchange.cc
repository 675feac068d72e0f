// One HTTP/1.1 exchange on the persistent connection: writing the request, reading the status
// line, the header block and the body, and sending again on a new connection when no complete
// response arrived.
#include <openssl/bio.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

#include "api/body_buffer.h"
#include "api/build_settings.h"
#include "api/http_client.h"
#include "api/http_framing.h"
#include "platform/sigpipe_guard.h"

namespace {

constexpr int kAttempts = 5;
constexpr std::size_t kReadSize = 4096;
// A body of known length up to this size is read straight into place; beyond it the vector grows
// as bytes arrive, so that a wrong length cannot claim memory before the data exists.
constexpr std::size_t kMaxPresized = 0x7FFFFFFE;
constexpr std::size_t kMaxIo = 1 << 30;  // BIO_read and BIO_write take int counts

}  // namespace

int HttpsClient::send() {
  platform::SigpipeGuard no_sigpipe;
  AddHeader("Host", build_settings::api_host);
  if (!request.body.empty()) AddHeader("Content-Length", std::to_string(request.body.size()));
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (!EnsureConnected()) continue;
    // Write failures are not judged here: the server may have answered before it stopped
    // reading, and a dead connection shows itself at the status line.
    WriteRequestHead();
    WriteBytes(request.body.data(), request.body.size());
    Flush();
    if (ReadStatusLine() && ReadResponseRest()) return 0;
    FailAttempt();
  }
  return 1;
}

void HttpsClient::WriteRequestHead() {
  std::string head = request.line;
  for (const auto& [name, value] : request.headers) head += name + ": " + value + "\r\n";
  head += "\r\n";
  WriteBytes(head.data(), head.size());
}

bool HttpsClient::WriteBytes(const char* data, std::size_t size) {
  while (size > 0) {
    const int written = BIO_write(bio, data, static_cast<int>(std::min(size, kMaxIo)));
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

void HttpsClient::Flush() { BIO_flush(bio); }

// A line ends after its LF; a longer line than the scratch buffer is put together from pieces,
// so that a long header can never be mistaken for two, nor a split CR LF for the block's end.
std::string HttpsClient::ReadLine() {
  buffer.resize(kReadSize);
  std::string line;
  while (line.empty() || line.back() != '\n') {
    const int got = BIO_gets(bio, buffer.data(), static_cast<int>(buffer.size()));
    if (got <= 0) break;
    line.append(buffer.data(), static_cast<std::size_t>(got));
  }
  return line;
}

bool HttpsClient::ReadStatusLine() {
  response.line = ReadLine();
  if (response.line.empty()) return false;
  if (ParseStatusLine(response.line, response.status, response.reason)) return true;
  response.status = 0;
  response.reason.clear();
  return false;
}

// The headers join `response.headers` only once the whole response is in, so a reply cut short
// leaves nothing of itself behind for the next attempt to duplicate.
bool HttpsClient::ReadResponseRest() {
  std::multimap<std::string, std::string> headers;
  if (!ReadHeaderBlock(headers) || !ReadBody(headers)) return false;
  for (auto& header : headers) response.headers.insert(std::move(header));
  return true;
}

bool HttpsClient::ReadHeaderBlock(std::multimap<std::string, std::string>& headers) {
  for (;;) {
    const std::string line = ReadLine();
    if (line.empty() || line.back() != '\n') return false;  // the stream ended inside the block
    if (line == "\r\n") return true;
    headers.insert(SplitHeaderLine(line));
  }
}

bool HttpsClient::ReadBody(const std::multimap<std::string, std::string>& headers) {
  response.body.clear();
  if (StatusHasNoBody(response.status)) return true;
  const std::int64_t length = AnnouncedLength(headers);
  if (length >= 0) return ReadExact(static_cast<std::uint64_t>(length));
  // Without a length the body is everything up to the end of the stream, which also ends the
  // connection: the next request starts on a new one.
  buffer.resize(kReadSize);
  for (;;) {
    const int got = BIO_read(bio, buffer.data(), static_cast<int>(buffer.size()));
    if (got <= 0) break;
    response.body.insert(response.body.end(), buffer.data(), buffer.data() + got);
  }
  Disconnect();
  return true;
}

bool HttpsClient::ReadExact(std::uint64_t length) {
  std::vector<char>& body = response.body;
  std::uint64_t filled = 0;
  while (filled < length) {
    if (filled == body.size()) {
      const std::uint64_t grown = std::max<std::uint64_t>(body.size() * 2, kMaxPresized);
      GrowBody(body, static_cast<std::size_t>(std::min(length, grown)));
    }
    const std::size_t room = std::min<std::size_t>(body.size() - filled, kMaxIo);
    const int got = BIO_read(bio, body.data() + filled, static_cast<int>(room));
    if (got <= 0) return false;
    filled += static_cast<std::uint64_t>(got);
  }
  return true;
}

// A failed attempt leaves no half response behind and closes the connection; the next attempt
// connects afresh.
void HttpsClient::FailAttempt() {
  response.status = 0;
  response.reason.clear();
  response.body.clear();
  Disconnect();
}
