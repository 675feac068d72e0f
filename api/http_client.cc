// HttpsClient composes requests and keeps the records; its exchange (api/http/http_exchange.h)
// owns the TLS connection and carries every request, and uploads go through
// api/http/multipart_upload.h.
#include "api/http_client.h"

#include <utility>

#include "api/client_settings.h"
#include "api/http/exchange_dump.h"
#include "api/http/http_exchange.h"
#include "api/http/multipart_upload.h"
#include "api/http/request_target.h"

namespace {

void SetRequestLine(HttpsClient::request_data& request, const char* verb, std::string target) {
  // The line copies the target before the next statement moves it away; swapping the two would
  // send an empty target.
  request.line = std::string(verb) + " " + target + " HTTP/1.1\r\n";
  request.uri = std::move(target);
}

// Replaces any body the caller had set, but adds its Content-Type beside one already present,
// because AddHeader never replaces.
void SetForm(HttpsClient& client, const std::map<std::string, std::string>& formdata) {
  client.request.body = FormBody(formdata);
  client.AddHeader("Content-Type", "application/x-www-form-urlencoded");
}

}  // namespace

HttpsClient::HttpsClient() : HttpsClient(ClientSettings{}) {}

// Delegating first makes the exchange exist before its connection is opened.
HttpsClient::HttpsClient(const ClientSettings& settings) : HttpsClient(Unconnected{}, settings) {
  exchange->connection().ConnectOrEndProcess();
}

HttpsClient::HttpsClient(Unconnected, const ClientSettings& settings)
    : exchange(std::make_unique<HttpExchange>(settings.port, settings.receive_timeout)) {}

// Defined here because unique_ptr needs the complete HttpExchange type to delete it, and the
// header only declares it.
HttpsClient::~HttpsClient() = default;

int HttpsClient::GET(std::string URI) {
  SetRequestLine(request, "GET", TargetWithQuery(URI, request.params));
  return send();
}

int HttpsClient::POST(std::string URI) {
  SetRequestLine(request, "POST", std::move(URI));
  return send();
}

int HttpsClient::_DELETE(std::string URI) {
  SetRequestLine(request, "DELETE", std::move(URI));
  return send();
}

int HttpsClient::POST(std::string URI, std::map<std::string, std::string> formdata) {
  SetRequestLine(request, "POST", TargetWithQuery(URI, request.params));
  SetForm(*this, formdata);
  return send();
}

int HttpsClient::_DELETE(std::string URI, std::map<std::string, std::string> formdata) {
  SetRequestLine(request, "DELETE", TargetWithQuery(URI, request.params));
  SetForm(*this, formdata);
  return send();
}

int HttpsClient::POSTfile(std::string URI, std::map<std::string, std::string>,
                          std::wstring filename, ProgressCallback callback) {
  SetRequestLine(request, "POST", TargetWithQuery(URI, request.params));
  // Does not pass through send(), so no Host or Content-Length header is added at this point.
  return MultipartUpload(*exchange, request, response, callback).Send(filename) ? 0 : 1;
}

int HttpsClient::send() {
  AddHostHeader(request);
  // Counted from the body as it stands, and added on each send: without Clear() in between, a
  // second request with a body would hold two Content-Length headers.
  if (!request.body.empty()) AddHeader("Content-Length", std::to_string(request.body.size()));
  // Success means that a response arrived, not that the service agreed: a 404 also gives 0, so
  // callers check response.status too.
  return exchange->Exchange(request, response) ? 0 : 1;
}

int HttpsClient::AddHeader(std::string key, std::string value) {
  request.headers.emplace(std::move(key), std::move(value));
  return 0;
}

std::string HttpsClient::GetResponseHeader(std::string key) {
  const auto found = response.headers.find(key);
  // An absent header and one with an empty value look the same to the caller. The match is
  // case-sensitive.
  return found == response.headers.end() ? std::string() : found->second;
}

int HttpsClient::Clear() {
  // Headers and parameters accumulate across requests, so this runs before composing the next one.
  // The connection and the last exchange's outcome are untouched.
  request.body.clear();
  request.headers.clear();
  request.params.clear();
  request.line.clear();
  response.body.clear();
  response.headers.clear();
  response.line.clear();
  response.reason.clear();
  response.status = 0;
  return 0;
}

int HttpsClient::Print() {
  PrintExchange(request, response);
  return 0;
}

// Touches only the connection, never the request or response records, which the owner thread may
// be using at that moment.
void HttpsClient::Abort() { exchange->connection().Abort(); }

void HttpsClient::Reset() { exchange->connection().Reset(); }

bool HttpsClient::TimedOut() const { return exchange->TimedOut(); }

bool HttpsClient::IsWorthRepeating(std::int32_t status) {
  // 408 and 429 report a passing condition, unlike other 4xx statuses such as 404, which repeating
  // would not change.
  return status == 0 || status == 408 || status == 429 || (status >= 500 && status <= 599);
}

bool HttpsClient::Unreachable() const { return exchange->Unreachable(); }

// Counted at the socket, so handshake and TLS overhead are included, and the total keeps rising
// across Reset() and reconnections. Compare two readings to measure one transfer.
std::uint64_t HttpsClient::ReceivedBytes() const { return exchange->connection().ReceivedBytes(); }
