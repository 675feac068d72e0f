// KumuloAPI holds the account's access token and runs the service's operations on its own
// connection; each member hands its work to the rooms below: the requests of the operations to
// api/operations/, sign-in and the token to api/auth/, downloads and uploads to api/transfer/.
#include "api/kumulo_api.h"

#include <optional>
#include <utility>

#include "api/auth/console_sign_in.h"
#include "api/auth/login_window.h"
#include "api/auth/token_file.h"
#include "api/auth/token_grant.h"
#include "api/client_settings.h"
#include "api/json/json_reader.h"
#include "api/operations/api_constants.h"
#include "api/operations/folder_operations.h"
#include "api/operations/service_call.h"
#include "api/text.h"
#include "api/transfer/download_file.h"
#include "api/transfer/object_downloads.h"
#include "api/transfer/upload_file.h"

// Delegates so that a default client and one with given settings share a single construction path.
KumuloAPI::KumuloAPI() : KumuloAPI(ClientSettings{}) {}

// The initialisers run in declaration order, and two of them depend on it: saved_token copies the
// token just loaded, and downloads dereferences client_settings. Destruction runs in reverse, so
// the settings outlive the download engine. Reordering the members in the class would break both.
KumuloAPI::KumuloAPI(const ClientSettings& settings)
    : HttpsClient(settings),
      client_settings(std::make_unique<const ClientSettings>(settings)),
      access_token(LoadToken()),
      saved_token(access_token),
      downloads(std::make_unique<ObjectDownloads>(*client_settings)) {}

// A token that the file already holds is not written again, so a run that only used the saved
// token leaves the file as it found it; one that a grant could not save gets another try.
KumuloAPI::~KumuloAPI() {
  // With token A loaded and a granted B that could not be saved, saved_token is still A, so B is
  // written here. With A in both, nothing is. The result is dropped because a destructor has no
  // caller to report to.
  if (!access_token.empty() && access_token != saved_token) SaveToken(access_token);
}

std::shared_ptr<jsonitem> KumuloAPI::GetUserProfile() {
  if (!ServiceCall(*this, access_token).Call("GetUserProfile", ServiceVerb::get, API_Profile)) {
    return nullptr;
  }
  // The body is still there to read because Call takes the token out of the request record only
  // and leaves the response alone.
  return ReadJsonBody(response.body);
}

bool KumuloAPI::prepare() {
  // An empty token goes straight to the sign-in without a request. A failed profile request of any
  // kind, a transport failure included, leads there too.
  if (!access_token.empty() && TokenAccepted()) return true;
  return authenticate_Web() == 0;
}

// A token the service rejects shows as a failed request or as an "error" member.
bool KumuloAPI::TokenAccepted() {
  const std::shared_ptr<jsonitem> profile = GetUserProfile();
  // The null test has to come first, since the lookup dereferences the profile.
  return profile && (*profile)["error"]->type == 0;
}

int KumuloAPI::authenticate() {
  const std::optional<std::string> code = ConsoleSignIn(*this).Run();
  if (!code) return 1;
  // The console sign-in was given this same client, so its records are cleared before the grant's
  // request. The web sign-in is not given the client and has no such step.
  Clear();
  return Grant_token(*code);
}

int KumuloAPI::authenticate_Web() {
  const std::wstring answer = LoginKumulo(client_settings->port).Login();
  if (answer.empty()) return 1;
  const std::string code = SystemStringToStdString(answer);
  // The result is tested again after the conversion because text that was not empty when wide may
  // come out empty when narrow; code 2 tells that case from a cancelled sign-in.
  if (code.empty()) return 2;
  return Grant_token(code);
}

int KumuloAPI::Grant_token(std::string auth_code) {
  const std::optional<std::wstring> granted = RequestToken(*this, auth_code);
  // A failed grant returns before the assignment, so the token held so far stays in place.
  if (!granted) return 1;
  access_token = *granted;
  // A reply without a token still counts as granted, but nothing is written, so the token file
  // keeps its old content.
  if (access_token.empty()) return 0;
  const int error = SaveToken(access_token);
  // Moves on only after a successful save; otherwise the two tokens stay different and the
  // destructor tries again.
  if (error == 0) saved_token = access_token;
  ReportUnsavedToken(error);
  // A failed save is reported but does not fail the grant, because the new token is already usable
  // in memory.
  return 0;
}

std::shared_ptr<jsonitem> KumuloAPI::ListFolder(std::string encoded_path, bool deep) {
  // The helper is built for this one call and refers to access_token, so each operation sends the
  // token held at that moment, including one just granted.
  return FolderOperations(*this, access_token).List(std::move(encoded_path), deep);
}

bool KumuloAPI::ListFolderText(std::string encoded_path, bool deep) {
  return FolderOperations(*this, access_token).ListText(std::move(encoded_path), deep);
}

std::shared_ptr<jsonitem> KumuloAPI::ListFolder(std::wstring encoded_path) {
  return ListFolder(WideChartoUTF8(encoded_path), false);
}

bool KumuloAPI::AddFolder(std::string encoded_path, std::wstring newfoldername) {
  return FolderOperations(*this, access_token).AddFolder(std::move(encoded_path), newfoldername);
}

bool KumuloAPI::AddFolder(const std::wstring& encoded_path, const std::wstring& newfoldername) {
  return AddFolder(WideChartoUTF8(encoded_path), newfoldername);
}

bool KumuloAPI::DeleteFolder(std::string encoded_path) {
  // The first argument is just the label for a failure message; the collection is what makes this
  // a folder deletion. _DeleteFile runs the same routine with API_Files.
  return FolderOperations(*this, access_token)
      .Delete("DeleteFolder", API_Folders, std::move(encoded_path));
}

bool KumuloAPI::DeleteFolder(const std::wstring& encoded_path) {
  return DeleteFolder(WideChartoUTF8(encoded_path));
}

bool KumuloAPI::RenameFolder(std::string encoded_path_old, std::wstring newfoldername) {
  return FolderOperations(*this, access_token)
      .Rename("RenameFolder", API_Folders, std::move(encoded_path_old), newfoldername);
}

bool KumuloAPI::RenameFolder(const std::wstring& encoded_path_old,
                             const std::wstring& newfoldername) {
  return RenameFolder(WideChartoUTF8(encoded_path_old), newfoldername);
}

bool KumuloAPI::CopyMoveFolder(std::string encoded_path_old, std::string encoded_path_new,
                               std::wstring newfoldername, copymode mode) {
  // The label names both actions whatever the mode, so a failed move also reports "Copy/MoveFolder
  // failed". The mode itself travels in the query.
  return FolderOperations(*this, access_token)
      .CopyMove("Copy/MoveFolder", API_Folders, std::move(encoded_path_old),
                std::move(encoded_path_new), newfoldername, mode);
}

bool KumuloAPI::CopyMoveFolder(const std::wstring& encoded_path_old,
                               const std::wstring& encoded_path_new,
                               const std::wstring& newfoldername, copymode mode) {
  return CopyMoveFolder(WideChartoUTF8(encoded_path_old), WideChartoUTF8(encoded_path_new),
                        newfoldername, mode);
}

bool KumuloAPI::_DeleteFile(std::string encoded_path) {
  return FolderOperations(*this, access_token)
      .Delete("DeleteFile", API_Files, std::move(encoded_path));
}

bool KumuloAPI::_DeleteFile(const std::wstring& encoded_path) {
  return _DeleteFile(WideChartoUTF8(encoded_path));
}

bool KumuloAPI::RenameFile(std::string encoded_path_old, std::wstring newfilename) {
  // Shares its checks with RenameFolder: the new name is judged first, then the root is refused.
  return FolderOperations(*this, access_token)
      .Rename("RenameFile", API_Files, std::move(encoded_path_old), newfilename);
}

bool KumuloAPI::RenameFile(const std::wstring& encoded_path_old, const std::wstring& newfilename) {
  return RenameFile(WideChartoUTF8(encoded_path_old), newfilename);
}

bool KumuloAPI::CopyMoveFile(std::string encoded_path_old, std::string encoded_path_new,
                             std::wstring newfilename, copymode mode) {
  return FolderOperations(*this, access_token)
      .CopyMove("Copy/MoveFile", API_Files, std::move(encoded_path_old),
                std::move(encoded_path_new), newfilename, mode);
}

bool KumuloAPI::CopyMoveFile(const std::wstring& encoded_path_old,
                             const std::wstring& encoded_path_new, const std::wstring& newfilename,
                             copymode mode) {
  return CopyMoveFile(WideChartoUTF8(encoded_path_old), WideChartoUTF8(encoded_path_new),
                      newfilename, mode);
}

std::uint64_t KumuloAPI::QueueDownload(const std::string& encoded_file_id, std::int64_t size,
                                       DownloadSink& sink) {
  // The token is converted when the download is queued, so a later grant does not change the text
  // handed over here.
  return downloads->Queue(encoded_file_id, size, WideChartoUTF8(access_token), sink);
}

std::optional<DownloadEvent> KumuloAPI::NextDownloadEvent(std::chrono::milliseconds wait) {
  return downloads->Next(wait);
}

void KumuloAPI::CancelDownload(std::uint64_t ticket) { downloads->Cancel(ticket); }

bool KumuloAPI::DownloadFile(std::string encoded_file_id, std::ostream& out, std::int64_t wantSize,
                             void (*callback)(std::int64_t)) {
  // Waits for the end event, so the calling thread is held until the download finishes or fails.
  const DownloadEvent end = DownloadIntoStream(
      *downloads, encoded_file_id, WideChartoUTF8(access_token), wantSize, out, callback);
  // Both fields are set before returning, on success too, so an earlier failure does not linger
  // after a good download.
  last_download_failure = end.failure;
  last_download_status = end.status;
  return end.failure == DownloadFailure::none;
}

bool KumuloAPI::DownloadFile(std::string encoded_file_id, std::wstring filename,
                             std::int64_t wantSize, void (*callback)(std::int64_t)) {
  // The lambda's result tells DownloadIntoFile whether the stream got the whole file, which
  // decides if the target is replaced. The stream overload called inside records the failure and
  // status.
  return DownloadIntoFile(filename, [&](std::ostream& out) {
    return DownloadFile(encoded_file_id, out, wantSize, callback);
  });
}

bool KumuloAPI::DownloadFile(const std::wstring& encoded_file_id, const std::wstring& filename,
                             std::int64_t wantSize) {
  // The converted id and the fourth argument select the overload that takes a callback; null means
  // no progress reports.
  return DownloadFile(WideChartoUTF8(encoded_file_id), filename, wantSize, nullptr);
}

bool KumuloAPI::UploadFile(std::string encoded_path, std::wstring infilename,
                           void (*callback)(std::int64_t)) {
  // Runs on this object's own connection, unlike downloads, so it occupies the calling thread
  // until the upload ends.
  return UploadIntoFolder(*this, access_token, std::move(encoded_path), std::move(infilename),
                          callback);
}

bool KumuloAPI::UploadFile(std::wstring encoded_path, std::wstring infilename) {
  return UploadFile(WideChartoUTF8(encoded_path), std::move(infilename), nullptr);
}
