// HTTP/1.1 exchanges on one persistent TLS connection: the request written, the response read
// (api/http/response_reader.h), and the request sent again on a new connection when no complete
// response arrived. Internal; it carries HttpsClient's verbs and uploads.
#pragma once

#include <chrono>
#include <cstddef>

#include "api/http/response_reader.h"
#include "api/http/tls_connection.h"
#include "api/http_client.h"

// Attempts of every exchange, a plain request or an upload, and how many of them may end in the
// receive time-out: a silent service costs two attempts, the second on a new connection.
inline constexpr int kExchangeAttempts = 5;
inline constexpr int kSilentAttempts = 2;

// Adds the Host header that every request carries: the build's API host.
void AddHostHeader(HttpsClient::request_data& request);

// Owned by one HttpsClient and used on its owner thread; other threads may only call
// connection().Abort() and connection().ReceivedBytes().
class HttpExchange {
 public:
  // The connection goes to `port` on the build's API host with that receive time-out; it opens
  // at the first exchange.
  HttpExchange(int port, std::chrono::milliseconds receive_timeout);

  TlsConnection& connection() { return connection_; }
  const TlsConnection& connection() const { return connection_; }

  // Sends `request` as composed (line, headers, body) and reads the reply into `response`, up to
  // kExchangeAttempts times, each after a failed one on a new connection, and at most
  // kSilentAttempts times into the receive time-out. True when a complete response arrived,
  // whatever its status; a failed write is judged by the reply that does not come.
  bool Exchange(const HttpsClient::request_data& request, HttpsClient::response_data& response);

  // One attempt at `request` whose reply is read with ReadResponseInPieces: for a download,
  // whose body goes on as it arrives. Whatever the reply, a connection that cannot carry another
  // one is closed; TimedOut() and Unreachable() tell how an attempt without a reply failed.
  PiecesResponse ExchangeInPieces(const HttpsClient::request_data& request,
                                  const ResponseHead& head, const BodyPieces& pieces);

  // The pieces of an exchange, for an upload that sends its body its own way.
  void WriteHead(const HttpsClient::request_data& request);
  bool Write(const char* data, std::size_t size) { return connection_.Write(data, size); }
  // Reads a complete response into `response`; a connection that cannot carry another one is
  // closed. False when none arrived, with TimedOut() telling whether the service fell silent.
  bool ReceiveResponse(HttpsClient::response_data& response);
  // Reads the interim answer to "Expect: 100-continue": true for a 100 status line with its
  // (empty) header block. Any other answer leaves its status in `response.status`.
  bool ReceiveContinue(HttpsClient::response_data& response);

  // Whether the last exchange failed in the receive time-out, and whether none of its attempts
  // could connect.
  bool TimedOut() const { return timed_out_; }
  bool Unreachable() const { return unreachable_; }

 private:
  TlsConnection connection_;
  bool timed_out_ = false;
  bool unreachable_ = false;
};
