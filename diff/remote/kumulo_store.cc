#include "diff/remote/kumulo_store.h"

RemoteStore::Listing KumuloStore::List(const std::string& path, bool deep) {
  if (std::shared_ptr<jsonitem> reply = api_.ListFolder(path, deep)) {
    // The reply's text stays in the API object's response record until the next request; a
    // listing of a large tree is parsed already and need not keep it while its items are made.
    std::vector<char>().swap(api_.response.body);
    return {Listing::Outcome::replied, std::move(reply), 200};
  }
  if (api_.TimedOut()) return {Listing::Outcome::silent, nullptr, 0};
  const int status = api_.response.status;
  // A 200 without a reply is one cut short.
  if (status == 200 || HttpsClient::IsWorthRepeating(status)) {
    return {Listing::Outcome::again, nullptr, status};
  }
  return {Listing::Outcome::refused, nullptr, status};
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
