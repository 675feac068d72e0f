// Downloading one remote file, named by its file id, into a stream, a local file or standard
// output: the checks and the target here, the work in the download's master.
#include <iostream>

#include "api/api_constants.h"
#include "api/download_master.h"
#include "api/kumulo_api.h"
#include "api/text.h"
#include "api/url.h"

namespace {

bool FileIdIsValid(const std::string& id) {
  static constexpr char kAlphabet[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_=";
  return !id.empty() && id.find_first_not_of(kAlphabet) == std::string::npos;
}

}  // namespace

bool KumuloAPI::DownloadFile(std::string encoded_file_id, std::ostream& out, std::int64_t wantSize,
                             void (*callback)(std::int64_t)) {
  if (wantSize < 0) return false;
  if (!FileIdIsValid(encoded_file_id)) {
    std::cerr << "Invalid File id" << std::endl;
    return false;
  }
  const std::string target = API_Files + "/" + URLencode(encoded_file_id) + "/";
  try {
    DownloadMaster master(*download_pool, out, wantSize, callback);
    return master.Run(target, WideChartoUTF8(access_token));
  } catch (const std::exception&) {
    return false;  // no thread or memory to be had, or the caller's stream threw
  }
}
