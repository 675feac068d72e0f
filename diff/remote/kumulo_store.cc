#include "diff/remote/kumulo_store.h"

RemoteStore::Listing KumuloStore::List(const std::string& path, bool deep) {
  if (api_.ListFolderText(path, deep)) {
    // Taken from the API object's response record, where it would stay until the next request.
    return {Listing::Outcome::replied, std::move(api_.response.body), 200};
  }
  if (api_.TimedOut()) return {Listing::Outcome::silent, {}, 0};
  const int status = api_.response.status;
  // A 200 that is no reply was cut short.
  if (status == 200 || HttpsClient::IsWorthRepeating(status)) {
    return {Listing::Outcome::again, {}, status};
  }
  return {Listing::Outcome::refused, {}, status};
}

bool KumuloStore::TokenAccepted() { return api_.TokenAccepted(); }

std::uint64_t KumuloStore::Queue(const std::string& file_id, std::int64_t size,
                                 DownloadSink& sink) {
  return api_.QueueDownload(file_id, size, sink);
}

std::optional<DownloadEvent> KumuloStore::Next(std::chrono::milliseconds wait) {
  return api_.NextDownloadEvent(wait);
}

void KumuloStore::Cancel(std::uint64_t ticket) { api_.CancelDownload(ticket); }
