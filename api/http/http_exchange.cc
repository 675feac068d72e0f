#include "api/http/http_exchange.h"

#include <map>
#include <string>

#include "api/build_settings.h"
#include "api/http/http_lines.h"
#include "api/http/response_reader.h"
#include "platform/sigpipe_guard.h"

void AddHostHeader(HttpsClient::request_data& request) {
  request.headers.emplace("Host", build_settings::api_host);
}

HttpExchange::HttpExchange(int port, std::chrono::milliseconds receive_timeout)
    : connection_(port, receive_timeout) {}

bool HttpExchange::Exchange(const HttpsClient::request_data& request,
                            HttpsClient::response_data& response) {
  platform::SigpipeGuard no_sigpipe;
  unreachable_ = true;
  int silent = 0;
  for (int attempt = 0; attempt < kExchangeAttempts; ++attempt) {
    timed_out_ = false;
    if (!connection_.EnsureConnected()) continue;
    unreachable_ = false;
    // Write failures are not judged here: the server may have answered before it stopped
    // reading, and a dead connection shows itself at the status line.
    WriteHead(request);
    connection_.Write(request.body.data(), request.body.size());
    connection_.Flush();
    if (ReceiveResponse(response)) return true;
    if (timed_out_ && ++silent == kSilentAttempts) break;
  }
  return false;
}

PiecesResponse HttpExchange::ExchangeInPieces(const HttpsClient::request_data& request,
                                              const ResponseHead& head, const BodyPieces& pieces) {
  platform::SigpipeGuard no_sigpipe;
  timed_out_ = false;
  unreachable_ = !connection_.EnsureConnected();
  if (unreachable_) return {};
  WriteHead(request);
  connection_.Write(request.body.data(), request.body.size());
  connection_.Flush();
  BioSource source = connection_.Incoming();
  const PiecesResponse read = ReadResponseInPieces(source, head, pieces);
  timed_out_ = read.status == 0 && source.TimedOut();
  if (read.end != ResponseEnd::kept_open) connection_.Disconnect();
  return read;
}

void HttpExchange::WriteHead(const HttpsClient::request_data& request) {
  std::string head = request.line;
  for (const auto& [name, value] : request.headers) head += name + ": " + value + "\r\n";
  head += "\r\n";
  connection_.Write(head.data(), head.size());
}

// A response that is incomplete leaves the connection in an unknown place of the stream, and one
// read to the end of the stream has finished it: either way the next request needs a new one.
bool HttpExchange::ReceiveResponse(HttpsClient::response_data& response) {
  BioSource source = connection_.Incoming();
  const ResponseEnd end = ReadResponse(source, response);
  timed_out_ = end == ResponseEnd::incomplete && source.TimedOut();
  if (end != ResponseEnd::kept_open) connection_.Disconnect();
  return end != ResponseEnd::incomplete;
}

bool HttpExchange::ReceiveContinue(HttpsClient::response_data& response) {
  BioSource source = connection_.Incoming();
  std::multimap<std::string, std::string> interim_headers;
  return ReadStatusLine(source, response) && response.status == 100 &&
         ReadHeaderBlock(source, interim_headers);
}
