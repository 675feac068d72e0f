// Uploading one local file as multipart/form-data: the headers go first with
// "Expect: 100-continue", and the file follows in chunks of 32 MiB only once the server agreed.
// Internal; the body of HttpsClient::POSTfile.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

#include "api/http/http_exchange.h"
#include "api/http_client.h"

// One upload on the client's owner thread, over the client's exchange and records, which it
// does not own.
class MultipartUpload {
 public:
  // `callback` may be null.
  MultipartUpload(HttpExchange& exchange, HttpsClient::request_data& request,
                  HttpsClient::response_data& response, HttpsClient::ProgressCallback callback);

  // Uploads the local file `filename` to the request line already composed, adding the Host,
  // Content-Length, Expect and Content-Type headers. Reports progress as HttpsClient::POSTfile
  // says and writes "." to standard error per chunk sent and "transfer finished," after the last.
  // True when a final response arrived; false when the file is no regular file or cannot be
  // measured, no interim 100 came in kExchangeAttempts, the file shrank or the connection failed
  // while sending (the connection is then closed), or no final status line came.
  bool Send(const std::wstring& filename);

 private:
  bool SendOpenFile(std::ifstream& infile, const std::string& name);
  bool AwaitContinue();
  bool SendFileBody(std::ifstream& infile, std::int64_t size, const std::string& head,
                    const std::string& tail);
  void Report(std::int64_t value) const;

  HttpExchange& exchange_;
  HttpsClient::request_data& request_;
  HttpsClient::response_data& response_;
  const HttpsClient::ProgressCallback callback_;
};
