/*
 * Sends range and profile requests to the service over HTTPS and keeps idle connections for later
 * use. A connection taken from the pool reads the pool's current token for each request, so one
 * kept from earlier picks up a token set since; the pool must therefore outlive the connections it
 * makes. One mutex guards both the token and the idle list.
 */
#include "api/transfer/service_connections.h"

#include <utility>

#include "api/http/http_framing.h"
#include "api/http/request_target.h"
#include "api/http/url.h"
#include "api/json/json_reader.h"
#include "api/operations/api_constants.h"

ServiceConnection::ServiceConnection(const ClientSettings& settings,
                                     const ServiceConnections& source)
    : source_(source), exchange_(settings.port, settings.receive_timeout) {}

HttpsClient::request_data ServiceConnection::Request(const std::string& target) const {
  HttpsClient::request_data request;
  request.line =
      "GET " + TargetWithQuery(target, {{"access_token", source_.Token()}}) + " HTTP/1.1\r\n";
  AddHostHeader(request);
  return request;
}

RangeReply ServiceConnection::Fetch(const std::string& file_id, std::int64_t first,
                                    std::int64_t last, const ReplyHead& head,
                                    const BodyPieces& pieces) {
  HttpsClient::request_data request = Request(API_Files + "/" + URLencode(file_id) + "/");
  request.headers.emplace("Range", "bytes=" + std::to_string(first) + "-" + std::to_string(last));
  const PiecesResponse read = exchange_.ExchangeInPieces(
      request,
      [&head](std::int32_t status, const std::multimap<std::string, std::string>& headers) {
        const auto range = headers.find("Content-Range");
        // A length counts only when the body is framed by it; with any other framing, `head` gets
        // -1.
        const std::int64_t length =
            FramingOf(status, headers) == BodyFraming::length ? AnnouncedLength(headers) : -1;
        return head(status, range == headers.end() ? std::string() : range->second, length);
      },
      pieces);
  reusable_ = read.end == ResponseEnd::kept_open;
  // The status is tested first: a reply whose head arrived counts as `replied` even if its body
  // broke off, and `complete` tells the two apart.
  if (read.status != 0) return {RangeReply::Outcome::replied, read.status, read.taken};
  if (exchange_.Unreachable()) return {RangeReply::Outcome::unreachable};
  return {exchange_.TimedOut() ? RangeReply::Outcome::silent : RangeReply::Outcome::failed};
}

bool ServiceConnection::TokenAccepted() {
  HttpsClient::response_data response;
  if (!exchange_.Exchange(Request(API_Profile), response) || response.status != 200) return false;
  const std::shared_ptr<jsonitem> profile = ReadJsonBody(response.body);
  return profile && (*profile)["error"]->type == 0;
}

void ServiceConnection::Abort() {
  // Set before the exchange is interrupted, so a worker that sees its exchange fail from this
  // already finds Reusable() false.
  aborted_ = true;
  exchange_.connection().Abort();
}

ServiceConnections::ServiceConnections(const ClientSettings& settings, std::size_t limit)
    : settings_(settings), limit_(limit) {}

void ServiceConnections::SetToken(std::string token) {
  std::lock_guard lock(mutex_);
  token_ = std::move(token);
}

std::string ServiceConnections::Token() const {
  std::lock_guard lock(mutex_);
  return token_;
}

std::unique_ptr<RangeConnection> ServiceConnections::Take() {
  {
    std::lock_guard lock(mutex_);
    CloseExpired();
    if (!idle_.empty()) {
      // The back holds the connection kept last, which has been idle for the shortest time.
      std::unique_ptr<RangeConnection> connection = std::move(idle_.back().connection);
      idle_.pop_back();
      return connection;
    }
  }
  return std::make_unique<ServiceConnection>(settings_, *this);
}

void ServiceConnections::Keep(std::unique_ptr<RangeConnection> connection) {
  std::lock_guard lock(mutex_);
  CloseExpired();
  if (limit_ == 0) return;
  // Drops the oldest to leave room for one more: with a limit of 4 and 4 idle, `end - 3` erases
  // one, and the push below makes 4 again. The return above keeps `limit_ - 1` from wrapping at 0.
  if (idle_.size() >= limit_) idle_.erase(idle_.begin(), idle_.end() - (limit_ - 1));
  idle_.push_back({std::move(connection), Clock::now()});
}

void ServiceConnections::CloseExpired() {
  const Clock::time_point oldest_usable = Clock::now() - settings_.download_timings.pool_idle;
  std::erase_if(idle_, [&](const Idle& idle) { return idle.since < oldest_usable; });
}
