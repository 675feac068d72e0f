// The wide overloads of the folder and file operations: paths arrive as wide text and go on as
// UTF-8; names are passed on as they are.
#include "api/kumulo_api.h"
#include "api/text.h"

std::shared_ptr<jsonitem> KumuloAPI::ListFolder(std::wstring encoded_path) {
  // The explicit false selects the two-argument overload, so a wide path lists the direct children
  // only.
  return ListFolder(WideChartoUTF8(encoded_path), false);
}

bool KumuloAPI::AddFolder(const std::wstring& encoded_path, const std::wstring& newfoldername) {
  // The conversion yields a std::string, which makes this resolve to the narrow overload instead
  // of calling itself. The name stays wide because it is checked in that form before
  // FolderOperations converts it.
  return AddFolder(WideChartoUTF8(encoded_path), newfoldername);
}

bool KumuloAPI::DeleteFolder(const std::wstring& encoded_path) {
  // An empty wide path stays empty after conversion, so the root is still refused further down.
  return DeleteFolder(WideChartoUTF8(encoded_path));
}

bool KumuloAPI::RenameFolder(const std::wstring& encoded_path_old,
                             const std::wstring& newfoldername) {
  return RenameFolder(WideChartoUTF8(encoded_path_old), newfoldername);
}

bool KumuloAPI::CopyMoveFolder(const std::wstring& encoded_path_old,
                               const std::wstring& encoded_path_new,
                               const std::wstring& newfoldername, copymode mode) {
  // Both paths are converted separately; the mode passes through unchanged, even a value that is
  // neither copy nor move.
  return CopyMoveFolder(WideChartoUTF8(encoded_path_old), WideChartoUTF8(encoded_path_new),
                        newfoldername, mode);
}

bool KumuloAPI::_DeleteFile(const std::wstring& encoded_path) {
  return _DeleteFile(WideChartoUTF8(encoded_path));
}

bool KumuloAPI::RenameFile(const std::wstring& encoded_path_old, const std::wstring& newfilename) {
  // Name and root checks are left to the narrow overload, so both forms refuse the same input.
  return RenameFile(WideChartoUTF8(encoded_path_old), newfilename);
}

bool KumuloAPI::CopyMoveFile(const std::wstring& encoded_path_old,
                             const std::wstring& encoded_path_new, const std::wstring& newfilename,
                             copymode mode) {
  return CopyMoveFile(WideChartoUTF8(encoded_path_old), WideChartoUTF8(encoded_path_new),
                      newfilename, mode);
}
