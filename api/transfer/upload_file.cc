// Uploading one local file into a remote folder, on the API object's own connection.
#include <iostream>

#include "api/kumulo_api.h"
#include "api/operations/api_constants.h"
#include "api/operations/encoded_path.h"
#include "api/text.h"

bool KumuloAPI::UploadFile(std::string encoded_path, std::wstring infilename,
                           void (*callback)(std::int64_t)) {
  const std::string target = API_Files + NormalizedPath(std::move(encoded_path)) + "/";
  std::cerr << "upload.";
  StartRequest({});
  const int sent = POSTfile(target, {}, std::move(infilename), callback);
  ForgetRequest();
  // The dots of the transfer stand on the same line, so a failure starts a line of its own.
  if (sent != 0) {
    std::cerr << "\nUploadFile failed" << std::endl;
    return false;
  }
  if (!Judge("\nUploadFile")) return false;
  std::cerr << "done" << std::endl;
  return true;
}

bool KumuloAPI::UploadFile(std::wstring encoded_path, std::wstring infilename) {
  return UploadFile(WideChartoUTF8(encoded_path), std::move(infilename), nullptr);
}
