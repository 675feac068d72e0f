// The downloads of one API object: the connections it keeps and the engine that runs all of its
// downloads over them, with the object's settings. Internal.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "api/client_settings.h"
#include "api/downloads.h"
#include "api/transfer/download_engine.h"
#include "api/transfer/service_connections.h"

// The engine's settings for a client object's settings: its download limit of connections, its
// range size, a window and a budget of waiting bytes of twelve ranges each, and its timings.
EngineSettings EngineSettingsOf(const ClientSettings& settings);

// Used on the API object's thread; the engine's threads start with the first download.
class ObjectDownloads {
 public:
  // `settings` outlive the object.
  explicit ObjectDownloads(const ClientSettings& settings);

  // Queues the file `file_id` of `size` bytes into `sink`, its requests carrying `token`. An id
  // outside the alphabet (letters, digits, "-", "_", "=") writes "Invalid File id" to standard
  // error and fails at once, as does a negative size.
  std::uint64_t Queue(const std::string& file_id, std::int64_t size, const std::string& token,
                      DownloadSink& sink);
  std::optional<DownloadEvent> Next(std::chrono::milliseconds wait, std::uint64_t only = 0) {
    return engine_.Next(wait, only);
  }
  void Cancel(std::uint64_t ticket) { engine_.Cancel(ticket); }

 private:
  ServiceConnections connections_;
  DownloadEngine engine_;  // after the connections, which outlive it
};
