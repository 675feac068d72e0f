// Downloading one remote file, named by its file id, into a stream, and a download's target on
// disk or standard output. Internal; the bodies of KumuloAPI::DownloadFile, whose header states
// what a download does and reports.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "api/client_settings.h"
#include "api/kumulo_api.h"
#include "api/transfer/connection_pool.h"

// One download on the API object's thread, with the object's settings and the connections that
// it keeps between downloads (`pool`); both are the object's and outlive the download.
class FileDownload {
 public:
  using Callback = void (*)(std::int64_t);

  // `token_accepted` asks the service, on the object's own connection, whether the access token
  // still holds; it is asked at most once, at the first 401.
  FileDownload(const ClientSettings& settings, ConnectionPool& pool,
               std::function<bool()> token_accepted);

  // Downloads `file_id` of exactly `size` bytes into `out` with `token`. True when all of the file
  // was written. Writes "Invalid File id" to standard error for an id outside the alphabet; a
  // negative size fails at once. Never throws: no thread or memory to be had, or an output that
  // throws, is a failure too.
  bool Run(const std::string& file_id, const std::wstring& token, std::ostream& out,
           std::int64_t size, Callback callback);
  // Why Run returned false (none when it returned true), and the status that refused the file.
  KumuloAPI::DownloadFailure failure() const { return failure_; }
  std::int32_t refused_status() const { return refused_status_; }

 private:
  const ClientSettings& settings_;
  ConnectionPool& pool_;
  std::function<bool()> token_accepted_;
  KumuloAPI::DownloadFailure failure_ = KumuloAPI::DownloadFailure::other;
  std::int32_t refused_status_ = 0;
};

// Runs `download` into the local file `filename` ("\\" or "/" between its parts), written beside
// it and put in its place only when `download` succeeded, or into standard output (flushed) when
// `filename` is empty. "cannot open file :<name>" or "cannot write file :<name>" on standard
// error when the file cannot be written; `download` is then not run, or its result is lost.
bool DownloadIntoFile(const std::wstring& filename,
                      const std::function<bool(std::ostream&)>& download);
