/*
 * Turns folder and file operations into requests and hands them to one ServiceCall, which sends
 * them and judges the reply. New names are checked and paths normalised before anything goes out,
 * so a refused argument costs no request. Folders and files share the delete, rename and copy or
 * move code; the caller's collection tells them apart. Parsing happens only in the listing that
 * returns JSON, after the request has succeeded.
 */
#include "api/operations/folder_operations.h"

#include <iostream>
#include <optional>
#include <utility>

#include "api/json/json_reader.h"
#include "api/operations/api_constants.h"
#include "api/operations/encoded_path.h"
#include "api/operations/file_name.h"
#include "api/text.h"

namespace {

// Nothing for the root, which can be neither deleted nor renamed.
std::optional<std::string> Guarded(std::string path) {
  // The root is caught in both spellings before normalising, which would turn "" into "/".
  if (path.empty() || path == "/") return std::nullopt;
  return NormalizedPath(std::move(path));
}

bool NameAccepted(const std::wstring& name) {
  if (FilenameIsValid(name)) return true;
  std::cerr << "newname is invalid" << std::endl;
  return false;
}

ServiceFields OperationQuery(const char* operation) {
  // An empty name gives an empty query, so no "operation" field is sent at all.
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
  // The enum has int as its underlying type, so a cast value such as 2 can get past the switch;
  // the empty text then leaves the operation out.
  return "";
}

}  // namespace

FolderOperations::FolderOperations(HttpsClient& client, const std::wstring& access_token)
    : client_(client), call_(client, access_token) {}

bool FolderOperations::ListText(std::string encoded_path, bool deep) {
  ServiceFields query;
  if (deep) query["depth"] = "0";
  // Normalising keeps the join well formed: "" gives "/v1/folders/" and "A" gives "/v1/folders/A".
  return call_.Call("ListFolder", ServiceVerb::get,
                    API_Folders + NormalizedPath(std::move(encoded_path)), std::move(query));
}

std::shared_ptr<jsonitem> FolderOperations::List(std::string encoded_path, bool deep) {
  if (!ListText(std::move(encoded_path), deep)) return nullptr;
  // call_ was built on this same client, so its response record holds the reply just judged.
  return ReadJsonBody(client_.response.body);
}

bool FolderOperations::AddFolder(std::string encoded_path, const std::wstring& name) {
  if (!NameAccepted(name)) return false;
  return call_.Call("AddFolder", ServiceVerb::post,
                    API_Folders + NormalizedPath(std::move(encoded_path)), {},
                    {{"folder_name", WideChartoUTF8(name)}});
}

bool FolderOperations::Delete(const char* operation, const std::string& collection,
                              std::string encoded_path) {
  const std::optional<std::string> path = Guarded(std::move(encoded_path));
  // A refused root stops here, before the call, so no failure message is written.
  return path && call_.Call(operation, ServiceVerb::remove, collection, {}, {{"path", *path}});
}

// The name is judged before the path, so a bad name is reported even for the root.
bool FolderOperations::Rename(const char* operation, const std::string& collection,
                              std::string encoded_path, const std::wstring& newname) {
  if (!NameAccepted(newname)) return false;
  const std::optional<std::string> path = Guarded(std::move(encoded_path));
  return path && call_.Call(operation, ServiceVerb::post, collection, OperationQuery("rename"),
                            {{"from", *path}, {"filename", WideChartoUTF8(newname)}});
}

bool FolderOperations::CopyMove(const char* operation, const std::string& collection,
                                std::string encoded_path_old, std::string encoded_path_new,
                                const std::wstring& newname, KumuloAPI::copymode mode) {
  if (!NameAccepted(newname)) return false;
  // The item's new parent and its new name go as separate fields, "to" and "filename".
  return call_.Call(operation, ServiceVerb::post, collection, OperationQuery(CopyOrMove(mode)),
                    {{"from", NormalizedPath(std::move(encoded_path_old))},
                     {"to", NormalizedPath(std::move(encoded_path_new))},
                     {"filename", WideChartoUTF8(newname)}});
}
