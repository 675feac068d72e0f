#include "api/transfer/download_file.h"

#include <exception>
#include <iostream>
#include <utility>

#include "api/http/multipart_body.h"
#include "api/http/url.h"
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

FileDownload::FileDownload(const ClientSettings& settings, ConnectionPool& pool,
                           std::function<bool()> token_accepted)
    : settings_(settings), pool_(pool), token_accepted_(std::move(token_accepted)) {}

bool FileDownload::Run(const std::string& file_id, const std::wstring& token, std::ostream& out,
                       std::int64_t size, Callback callback) {
  if (size < 0) return false;
  if (!FileIdIsValid(file_id)) {
    std::cerr << "Invalid File id" << std::endl;
    return false;
  }
  const std::string target = API_Files + "/" + URLencode(file_id) + "/";
  try {
    DownloadMaster master(settings_, pool_, out, size, callback, token_accepted_);
    const bool done = master.Run(target, WideChartoUTF8(token));
    failure_ = master.failure();
    refused_status_ = master.refused_status();
    return done;
  } catch (const std::exception&) {
    return false;  // no thread or memory to be had, or the caller's stream threw
  }
}

// The file is written under a temporary name and takes the place of `filename` only once the
// download succeeded, so a failed download never destroys the file it was to replace.
bool DownloadIntoFile(const std::wstring& filename,
                      const std::function<bool(std::ostream&)>& download) {
  if (filename.empty()) return download(std::cout) && std::cout.flush();
  platform::FileReplacement file(LocalFilePath(filename));
  if (!file.is_open()) {
    std::cerr << "cannot open file :" << WideChartoUTF8(filename) << std::endl;
    return false;
  }
  if (!download(file.stream())) return false;
  if (file.Commit()) return true;
  std::cerr << "cannot write file :" << WideChartoUTF8(filename) << std::endl;
  return false;
}
