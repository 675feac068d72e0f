// The settings of one client object: the service's port, the receive time-out, and a download's
// timings, range size and worker limit. Internal to the library, and included by no public
// header: a user's objects always take the defaults, which are the build's values and the
// process's download limit; the library's tests and test drivers that link its objects make
// objects with settings of their own.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "api/build_settings.h"
#include "api/download_limit.h"
#include "api/http_client.h"
#include "api/kumulo_api.h"
#include "api/transfer/download_timings.h"

// A value; an object copies the settings it is made with and never changes them.
struct ClientSettings {
  // The service's port on the build's API host (the trust anchor's certificate names that host).
  int port = build_settings::api_port;
  // How long a connection waits for the service to take or send the next bytes before the
  // exchange fails.
  std::chrono::milliseconds receive_timeout{
      std::chrono::seconds(build_settings::receive_timeout_seconds)};
  // The waits of a download and of the connections kept between downloads.
  DownloadTimings download_timings;
  // The bytes each request of a download asks for (the file's last range may be shorter);
  // a value below 1 counts as 1.
  std::int64_t download_range_size = std::int64_t{4} << 20;
  // The most workers, and so connections, that the object's downloads use at once, all files
  // together: maxdownloadthread at the time the settings are made. A value below 1 counts as 1.
  int download_limit = maxdownloadthread;
};

// An API object with `settings`, made as KumuloAPI() makes one with the defaults: it connects to
// settings.port or ends the process, and loads the saved token. Its download workers' connections
// and the connections it keeps between downloads take the same settings.
std::unique_ptr<KumuloAPI> MakeKumuloAPI(ClientSettings settings);

// A client made as HttpsClient() makes one, with the port and the receive time-out of
// `settings`; the rest of them are not used.
std::unique_ptr<HttpsClient> MakeHttpsClient(const ClientSettings& settings);
