// Uploading one local file into a remote folder. Internal; the body of KumuloAPI::UploadFile,
// whose header states what it sends and writes.
#pragma once

#include <string>

#include "api/http_client.h"

// Uploads `infilename` into the folder `encoded_path` on `client`'s connection (the API
// object's, on its thread) with `access_token`, writing "upload.", the transfer's dots and
// "done", or "UploadFile failed" on a line of its own, to standard error. True when the service
// answered 200.
bool UploadIntoFolder(HttpsClient& client, const std::wstring& access_token,
                      std::string encoded_path, std::wstring infilename,
                      HttpsClient::ProgressCallback callback);
