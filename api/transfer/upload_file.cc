#include "api/transfer/upload_file.h"

#include <iostream>
#include <utility>

#include "api/operations/api_constants.h"
#include "api/operations/encoded_path.h"
#include "api/operations/service_call.h"

bool UploadIntoFolder(HttpsClient& client, const std::wstring& access_token,
                      std::string encoded_path, std::wstring infilename,
                      HttpsClient::ProgressCallback callback) {
  const std::string target = API_Files + NormalizedPath(std::move(encoded_path)) + "/";
  std::cerr << "upload.";
  ServiceCall call(client, access_token);
  call.Start({});
  const int sent = client.POSTfile(target, {}, std::move(infilename), callback);
  call.Forget();
  // The dots of the transfer stand on the same line, so a failure starts a line of its own.
  if (sent != 0) {
    std::cerr << "\nUploadFile failed" << std::endl;
    return false;
  }
  if (!call.Judge("\nUploadFile")) return false;
  std::cerr << "done" << std::endl;
  return true;
}
