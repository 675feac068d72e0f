// One HTTP/1.1 exchange on the persistent connection: writing the request, reading the response
// (api/response_reader.h), and sending again on a new connection when no complete response
// arrived.
#include <openssl/bio.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "api/build_settings.h"
#include "api/http/bio_source.h"
#include "api/http/http_lines.h"
#include "api/http/response_reader.h"
#include "api/http_client.h"
#include "platform/sigpipe_guard.h"

namespace {

constexpr std::size_t kMaxIo = 1 << 30;  // BIO_write takes an int count

}  // namespace

int HttpsClient::send() {
  platform::SigpipeGuard no_sigpipe;
  AddHostHeader();
  if (!request.body.empty()) AddHeader("Content-Length", std::to_string(request.body.size()));
  unreachable = true;
  int silent = 0;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    timed_out = false;
    if (!EnsureConnected()) continue;
    unreachable = false;
    // Write failures are not judged here: the server may have answered before it stopped
    // reading, and a dead connection shows itself at the status line.
    WriteRequestHead();
    WriteBytes(request.body.data(), request.body.size());
    Flush();
    if (ReceiveResponse()) return 0;
    if (timed_out && ++silent == kSilentAttempts) break;
  }
  return 1;
}

bool HttpsClient::IsWorthRepeating(std::int32_t status) {
  return status == 0 || status == 408 || status == 429 || (status >= 500 && status <= 599);
}

void HttpsClient::SetRequestLine(const char* verb, std::string target) {
  request.line = std::string(verb) + " " + target + " HTTP/1.1\r\n";
  request.uri = std::move(target);
}

void HttpsClient::AddHostHeader() { AddHeader("Host", build_settings::api_host); }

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

// A response that is incomplete leaves the connection in an unknown place of the stream, and one
// read to the end of the stream has finished it: either way the next request needs a new one.
bool HttpsClient::ReceiveResponse() {
  BioSource source(bio);
  const ResponseEnd end = ReadResponse(source, response);
  timed_out = end == ResponseEnd::incomplete && source.TimedOut();
  if (end != ResponseEnd::kept_open) Disconnect();
  return end != ResponseEnd::incomplete;
}

// The interim answer to "Expect: 100-continue": a 100 status line and its (empty) header block.
// Any other answer leaves its status in `response.status`.
bool HttpsClient::ReceiveContinue() {
  BioSource source(bio);
  std::multimap<std::string, std::string> interim_headers;
  return ReadStatusLine(source, response) && response.status == 100 &&
         ReadHeaderBlock(source, interim_headers);
}
