// The remote side over the service: the API object's listings and downloads.
#pragma once

#include "api/client.h"
#include "diff/remote/remote_store.h"

// `api` is signed in, not owned, and outlives the store. The thread that uses the store uses the
// API object.
class KumuloStore final : public RemoteStore {
 public:
  explicit KumuloStore(KumuloAPI& api) : api_(api) {}

  // A failed listing has written "ListFolder failed" and the reply body to standard error.
  Listing List(const std::string& path, bool deep) override;
  // One profile request.
  bool TokenAccepted() override;
  // The API object's downloads, several at a time over its connections.
  std::uint64_t Queue(const std::string& file_id, std::int64_t size, DownloadSink& sink) override;
  std::optional<DownloadEvent> Next(std::chrono::milliseconds wait) override;
  void Cancel(std::uint64_t ticket) override;

 private:
  KumuloAPI& api_;
};
