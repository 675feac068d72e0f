// The service's folder and file operations: list, create, delete, rename, copy and move. Only
// listing and creating put the item's path into the target; the others name their items in the
// form body and address the collection (the folders' or the files'). Internal; the bodies of
// KumuloAPI's operations, which state what each sends and reports.
#pragma once

#include <memory>
#include <string>

#include "api/http_client.h"
#include "api/json.h"
#include "api/kumulo_api.h"
#include "api/operations/service_call.h"

// Used on the API object's thread for one operation, as ServiceCall is. Each operation writes
// its `operation` name and " failed" with the reply body when the service does not answer 200,
// and refuses a bad new name with "newname is invalid" before anything is sent.
class FolderOperations {
 public:
  FolderOperations(HttpsClient& client, const std::wstring& access_token);

  // The folder's children, or with `deep` its whole subtree; null on failure, also when the
  // reply's text is cut short.
  std::shared_ptr<jsonitem> List(std::string encoded_path, bool deep);
  // The same request, its reply's text left unread in the client's response body: true when the
  // service answered 200.
  bool ListText(std::string encoded_path, bool deep);
  bool AddFolder(std::string encoded_path, const std::wstring& name);
  // Deleting or renaming the root ("" or "/") is refused silently.
  bool Delete(const char* operation, const std::string& collection, std::string encoded_path);
  bool Rename(const char* operation, const std::string& collection, std::string encoded_path,
              const std::wstring& newname);
  // A `mode` other than copy or move sends no operation and leaves the choice to the service.
  bool CopyMove(const char* operation, const std::string& collection, std::string encoded_path_old,
                std::string encoded_path_new, const std::wstring& newname,
                KumuloAPI::copymode mode);

 private:
  HttpsClient& client_;
  ServiceCall call_;
};
