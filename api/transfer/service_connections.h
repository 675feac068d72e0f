// The download engine's connections to the service: each an HTTPS connection of its own that asks
// for byte ranges of files with the API object's access token, and the pool that keeps those
// that can serve again between files and downloads. Internal.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "api/client_settings.h"
#include "api/http/http_exchange.h"
#include "api/transfer/range_connection.h"

class ServiceConnections;

// One connection; it connects at its first request, to the settings' port.
class ServiceConnection final : public RangeConnection {
 public:
  ServiceConnection(const ClientSettings& settings, const ServiceConnections& source);

  // One attempt: "GET /v1/files/ID/" with the token in the query and a Range header. A reply
  // whose head arrived is `replied`; one that never came is `silent` when the service kept quiet
  // for the receive time-out, `unreachable` when no connection could be made, else `failed`.
  RangeReply Fetch(const std::string& file_id, std::int64_t first, std::int64_t last,
                   const ReplyHead& head, const BodyPieces& pieces) override;
  // A profile request: accepted when the service answers 200 with a profile that holds no
  // "error" member.
  bool TokenAccepted() override;
  void Abort() override;
  bool Reusable() const override { return !aborted_ && reusable_; }

 private:
  HttpsClient::request_data Request(const std::string& target) const;

  const ServiceConnections& source_;
  HttpExchange exchange_;
  std::atomic<bool> aborted_{false};
  bool reusable_ = true;  // the last exchange left the connection at the start of the next reply
};

// Any thread. Connections kept longer than the settings' pool idle time are closed rather than
// used again; at most `limit` are kept.
class ServiceConnections final : public RangeConnections {
 public:
  // `settings` outlive the pool.
  ServiceConnections(const ClientSettings& settings, std::size_t limit);

  // The access token that requests carry from now on.
  void SetToken(std::string token);
  std::string Token() const;

  std::unique_ptr<RangeConnection> Take() override;
  void Keep(std::unique_ptr<RangeConnection> connection) override;

 private:
  using Clock = std::chrono::steady_clock;
  struct Idle {
    std::unique_ptr<RangeConnection> connection;
    Clock::time_point since;
  };

  void CloseExpired();

  const ClientSettings& settings_;
  const std::size_t limit_;
  mutable std::mutex mutex_;
  std::string token_;
  std::vector<Idle> idle_;  // in the order kept
};
