#include "diff/remote/kumulo_store.h"

namespace {

// The library reports a download's progress to a plain function, so the progress of the download
// under way is reached through here. Only the thread that downloads sets and reads it.
const RemoteStore::Progress* current_progress = nullptr;

void ReportProgress(std::int64_t bytes) {
  if (current_progress && *current_progress) (*current_progress)(bytes);
}

RemoteStore::Download OutcomeOf(KumuloAPI::DownloadFailure failure) {
  switch (failure) {
    case KumuloAPI::DownloadFailure::none:
      return RemoteStore::Download::complete;
    case KumuloAPI::DownloadFailure::refused:
      return RemoteStore::Download::refused;
    case KumuloAPI::DownloadFailure::changed:
      return RemoteStore::Download::changed;
    case KumuloAPI::DownloadFailure::timed_out:
      return RemoteStore::Download::timed_out;
    case KumuloAPI::DownloadFailure::other:
      break;
  }
  return RemoteStore::Download::failed;
}

}  // namespace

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

RemoteStore::Fetched KumuloStore::Fetch(const std::string& file_id, std::int64_t size,
                                        std::ostream& sink, const Progress& progress) {
  current_progress = &progress;
  const bool done = api_.DownloadFile(file_id, sink, size, ReportProgress);
  current_progress = nullptr;
  if (done) return {Download::complete, 0};
  return {OutcomeOf(api_.LastDownloadFailure()), api_.LastDownloadStatus()};
}
