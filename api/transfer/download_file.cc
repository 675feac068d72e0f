// Downloading one remote file, named by its file id, into a stream, a local file or standard
// output: the checks and the target here, the work in the download's master.
#include <iostream>

#include "api/http/multipart_body.h"
#include "api/http/url.h"
#include "api/kumulo_api.h"
#include "api/operations/api_constants.h"
#include "api/text.h"
#include "api/transfer/download_master.h"
#include "platform/file_replacement.h"

namespace {

bool FileIdIsValid(const std::string& id) {
  static constexpr char kAlphabet[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_=";
  return !id.empty() && id.find_first_not_of(kAlphabet) == std::string::npos;
}

}  // namespace

bool KumuloAPI::DownloadFile(std::string encoded_file_id, std::ostream& out, std::int64_t wantSize,
                             void (*callback)(std::int64_t)) {
  last_download_failure = DownloadFailure::other;
  last_download_status = 0;
  if (wantSize < 0) return false;
  if (!FileIdIsValid(encoded_file_id)) {
    std::cerr << "Invalid File id" << std::endl;
    return false;
  }
  const std::string target = API_Files + "/" + URLencode(encoded_file_id) + "/";
  try {
    DownloadMaster master(*download_pool, out, wantSize, callback,
                          [this] { return TokenAccepted(); });
    const bool done = master.Run(target, WideChartoUTF8(access_token));
    last_download_failure = master.failure();
    last_download_status = master.refused_status();
    return done;
  } catch (const std::exception&) {
    return false;  // no thread or memory to be had, or the caller's stream threw
  }
}

// The file is written under a temporary name and takes the place of `filename` only once the
// download succeeded, so a failed download never destroys the file it was to replace.
bool KumuloAPI::DownloadFile(std::string encoded_file_id, std::wstring filename,
                             std::int64_t wantSize, void (*callback)(std::int64_t)) {
  if (filename.empty()) {
    return DownloadFile(std::move(encoded_file_id), std::cout, wantSize, callback) &&
           std::cout.flush();
  }
  platform::FileReplacement file(LocalFilePath(filename));
  if (!file.is_open()) {
    std::cerr << "cannot open file :" << WideChartoUTF8(filename) << std::endl;
    return false;
  }
  if (!DownloadFile(std::move(encoded_file_id), file.stream(), wantSize, callback)) return false;
  if (file.Commit()) return true;
  std::cerr << "cannot write file :" << WideChartoUTF8(filename) << std::endl;
  return false;
}

bool KumuloAPI::DownloadFile(const std::wstring& encoded_file_id, const std::wstring& filename,
                             std::int64_t wantSize) {
  return DownloadFile(WideChartoUTF8(encoded_file_id), filename, wantSize, nullptr);
}
