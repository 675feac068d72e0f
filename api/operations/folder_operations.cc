// The service's folder and file operations: list, create, delete, rename, copy and move. Only
// listing and creating put the item's path into the target; the others name their items in the
// form body and address the collection.
#include <iostream>
#include <optional>

#include "api/json/json_reader.h"
#include "api/kumulo_api.h"
#include "api/operations/api_constants.h"
#include "api/operations/encoded_path.h"
#include "api/operations/file_name.h"
#include "api/text.h"

namespace {

// Nothing for the root, which can be neither deleted nor renamed.
std::optional<std::string> Guarded(std::string path) {
  if (path.empty() || path == "/") return std::nullopt;
  return NormalizedPath(std::move(path));
}

bool NameAccepted(const std::wstring& name) {
  if (FilenameIsValid(name)) return true;
  std::cerr << "newname is invalid" << std::endl;
  return false;
}

std::map<std::string, std::string> OperationQuery(const char* operation) {
  if (!*operation) return {};
  return {{"operation", operation}};
}

const char* CopyOrMove(KumuloAPI::copymode mode) {
  switch (mode) {
    case KumuloAPI::copy:
      return "copy";
    case KumuloAPI::move:
      return "move";
  }
  return "";
}

}  // namespace

std::shared_ptr<jsonitem> KumuloAPI::ListFolder(std::string encoded_path, bool deep) {
  Fields query;
  if (deep) query["depth"] = "0";
  if (!CallService("ListFolder", Verb::get, API_Folders + NormalizedPath(std::move(encoded_path)),
                   std::move(query))) {
    return nullptr;
  }
  return ReadJsonBody(response.body);
}

bool KumuloAPI::AddFolder(std::string encoded_path, std::wstring newfoldername) {
  if (!NameAccepted(newfoldername)) return false;
  return CallService("AddFolder", Verb::post, API_Folders + NormalizedPath(std::move(encoded_path)),
                     {}, {{"folder_name", WideChartoUTF8(newfoldername)}});
}

bool KumuloAPI::DeleteFolder(std::string encoded_path) {
  return DeleteItem("DeleteFolder", API_Folders, std::move(encoded_path));
}

bool KumuloAPI::RenameFolder(std::string encoded_path_old, std::wstring newfoldername) {
  return RenameItem("RenameFolder", API_Folders, std::move(encoded_path_old), newfoldername);
}

bool KumuloAPI::CopyMoveFolder(std::string encoded_path_old, std::string encoded_path_new,
                               std::wstring newfoldername, copymode mode) {
  return CopyMoveItem("Copy/MoveFolder", API_Folders, std::move(encoded_path_old),
                      std::move(encoded_path_new), newfoldername, mode);
}

bool KumuloAPI::_DeleteFile(std::string encoded_path) {
  return DeleteItem("DeleteFile", API_Files, std::move(encoded_path));
}

bool KumuloAPI::RenameFile(std::string encoded_path_old, std::wstring newfilename) {
  return RenameItem("RenameFile", API_Files, std::move(encoded_path_old), newfilename);
}

bool KumuloAPI::CopyMoveFile(std::string encoded_path_old, std::string encoded_path_new,
                             std::wstring newfilename, copymode mode) {
  return CopyMoveItem("Copy/MoveFile", API_Files, std::move(encoded_path_old),
                      std::move(encoded_path_new), newfilename, mode);
}

bool KumuloAPI::DeleteItem(const char* operation, const std::string& collection,
                           std::string encoded_path) {
  const std::optional<std::string> path = Guarded(std::move(encoded_path));
  return path && CallService(operation, Verb::remove, collection, {}, {{"path", *path}});
}

// The name is judged before the path, so a bad name is reported even for the root.
bool KumuloAPI::RenameItem(const char* operation, const std::string& collection,
                           std::string encoded_path_old, const std::wstring& newname) {
  if (!NameAccepted(newname)) return false;
  const std::optional<std::string> path = Guarded(std::move(encoded_path_old));
  return path && CallService(operation, Verb::post, collection, OperationQuery("rename"),
                             {{"from", *path}, {"filename", WideChartoUTF8(newname)}});
}

bool KumuloAPI::CopyMoveItem(const char* operation, const std::string& collection,
                             std::string encoded_path_old, std::string encoded_path_new,
                             const std::wstring& newname, copymode mode) {
  if (!NameAccepted(newname)) return false;
  return CallService(operation, Verb::post, collection, OperationQuery(CopyOrMove(mode)),
                     {{"from", NormalizedPath(std::move(encoded_path_old))},
                      {"to", NormalizedPath(std::move(encoded_path_new))},
                      {"filename", WideChartoUTF8(newname)}});
}
