// The library's HTTPS transport: one persistent HTTP/1.1 connection over TLS to the service's host,
// with the request being composed and the last response received.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "api/export.h"

class HttpExchange;
struct ClientSettings;

// One verified TLS connection to the build's API host and port, kept open across requests.
//
// Construction connects and authenticates the server (chain to the build's trust anchor,
// certificate valid for the API host name); when that fails the process ends: "Error attempting to
// connect" and the OpenSSL errors with exit status 2, "Certificate verification error: <code>" with
// exit status 2, or exit status 1 when no TLS context can be made. Every later reconnection is
// authenticated the same way; a failed one is a failed attempt of the exchange.
//
// Callers compose a request with Clear(), request.params and AddHeader(), call a verb, and read
// `response`. The verbs return 0 when a complete response arrived (whatever its status) and 1
// when none did within five attempts; nothing is thrown, and only POSTfile prints. An attempt fails
// when no status line arrives, the reply ends inside its headers, before its Content-Length or
// inside its chunks, breaks its framing or the bounds of a line (64 KiB) or of the header block
// (1 MiB), or comes in a transfer coding other than "chunked"; the request then goes out again on
// a new connection. A body takes memory only as its bytes arrive, whatever length it announces.
//
// Threads: a client belongs to one thread at a time. Only Abort() may be called from another
// thread while the owner is inside an exchange. Neither copyable nor assignable.
class KUMULO_EXPORT HttpsClient {
 public:
  // The request being composed; verbs fill `line` and `uri`.
  struct request_data {
    std::string line;                                 // request line with its CR LF
    std::string uri;                                  // target as sent, query included
    std::multimap<std::string, std::string> headers;  // sent in this order
    std::map<std::string, std::string> params;        // query parameters
    std::vector<char> body;
  };

  // The last response received.
  struct response_data {
    std::string line;         // status line as received, CR LF included
    std::int32_t status = 0;  // 0 when no status has been parsed
    std::string reason;       // the status line from its 14th character on, CR LF included
    std::multimap<std::string, std::string> headers;  // every received header line, in order
    std::vector<char> body;                           // exactly the body bytes, no terminator
  };

  // Progress reports of POSTfile: -1 once, -k before each attempt with k attempts left, the count
  // of file bytes still to send before each chunk, then -2. Called on the uploading thread.
  using ProgressCallback = void (*)(std::int64_t);

  HttpsClient();
  ~HttpsClient();
  HttpsClient(const HttpsClient&) = delete;
  HttpsClient& operator=(const HttpsClient&) = delete;

  // GET with request.params as the query ("&" after a target that already holds a "?").
  int GET(std::string URI);
  // POST / DELETE of whatever request.body holds; request.params is not used.
  int POST(std::string URI);
  int _DELETE(std::string URI);
  // POST / DELETE of `formdata` as a form-encoded body, with request.params as the query.
  int POST(std::string URI, std::map<std::string, std::string> formdata);
  int _DELETE(std::string URI, std::map<std::string, std::string> formdata);

  // Uploads the local file `filename` as multipart/form-data to `URI` (request.params as the
  // query), asking for "100-continue" first so that a refused upload sends no file byte.
  // Writes "." to standard error per chunk of 32 MiB sent and "transfer finished," after the
  // last. `formdata` does not affect the request. `callback` may be null. 0 when a final response
  // arrived, 1 otherwise (file unreadable, no interim 100 in five attempts, file shrank or the
  // connection failed while sending, no final status line).
  int POSTfile(std::string URI, std::map<std::string, std::string> formdata, std::wstring filename,
               ProgressCallback callback);

  // Adds a request header; never replaces one. Always 0.
  int AddHeader(std::string key, std::string value);
  // Value of the first response header named exactly `key`, or "".
  std::string GetResponseHeader(std::string key);
  // Empties both records (request.uri stays); response.status becomes 0. Always 0.
  int Clear();
  // Writes the request and the response to standard output for debugging. Always 0.
  int Print();

  // Interrupts the connection from any thread: shuts the socket down so that a blocked read ends
  // at once. The exchange in progress and every later one fail (result 1) until Reset().
  void Abort();
  // Closes the connection (keeping the TLS session for resumption) and clears an Abort(); the
  // next request reconnects and authenticates the server again. Owner thread only.
  void Reset();

  // Whether the last exchange failed because the service sent nothing for the receive time-out
  // (false after one that got its response). A silent service costs two such attempts at most,
  // the second on a new connection, not five.
  bool TimedOut() const;

  // Whether a request that got `status` (0: no response at all) may succeed when it is sent
  // again: no response, 408, 429 and the 5xx statuses. Every other status is the service's
  // final answer, redirections included (they are never followed).
  static bool IsWorthRepeating(std::int32_t status);

  request_data request;
  response_data response;

 protected:
  // Connects as HttpsClient() does, to the port and with the receive time-out of `settings`
  // (api/client_settings.h, internal to the library) instead of the build's.
  explicit HttpsClient(const ClientSettings& settings);

 private:
  friend std::unique_ptr<HttpsClient> MakeHttpsClient(const ClientSettings& settings);
  struct Unconnected {};
  // Sets the client up with `settings` without connecting: the first request connects, and a
  // connection that cannot be made fails that request's attempts (Unreachable()). Never ends the
  // process.
  HttpsClient(Unconnected, const ClientSettings& settings);
  // Whether no attempt of the last exchange could connect.
  bool Unreachable() const;
  // Response bytes received over the client's life; read from any thread.
  std::uint64_t ReceivedBytes() const;

  // Sends the request composed, with its Host header and the length of a body it holds.
  int send();

  std::unique_ptr<HttpExchange> exchange;  // the connection and the last exchange's outcome
};
