// The service client: one verified connection to the API host (it is an HttpsClient) and the
// access token of one account.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "api/downloads.h"
#include "api/export.h"
#include "api/http_client.h"
#include "api/json.h"

class ObjectDownloads;
struct ClientSettings;

// Construction connects (the process ends when the host cannot be reached or verified), takes
// the download limit that maxdownloadthread holds at that moment (api/download_limit.h), and
// loads the token saved in the file "token" of the working directory; a missing or unreadable
// file means no token, silently. Destruction saves the token to that file (owner-only) only when
// it is not empty and differs from the one the object loaded or saved last, which is the one a
// grant could not save: an object that only used the saved token leaves the file untouched.
//
// Operations report by their results and never throw: service operations write their name and
// " failed" and the reply body to standard error; the console sign-in writes to standard output.
// The password is never stored or written out; the token goes only to the token file and, in
// the requests' queries, to the service.
//
// Threads: one thread at a time; the object may be handed to another thread between operations.
// Downloads run on worker threads of the object's own, each on a connection of its own, which
// start with the first download and end when the object goes; a sink is written on them. The
// object's own connection stays idle meanwhile, and the object's thread may go on with other
// operations while downloads run.
// Neither copyable nor assignable.
class KUMULO_EXPORT KumuloAPI : public HttpsClient {
 public:
  enum copymode : int { copy = 0, move = 1 };

  // Why a DownloadFile returned false (api/downloads.h).
  using DownloadFailure = ::DownloadFailure;

  KumuloAPI();
  ~KumuloAPI();

  // The account's profile, parsed; an empty pointer when the reply's status is not 200 or its
  // text is cut short.
  std::shared_ptr<jsonitem> GetUserProfile();

  // True when a usable token is held: a saved one that the service accepts (one profile request),
  // or one granted after the web sign-in (which saves it). False when the sign-in is cancelled or
  // the grant fails. Prints nothing itself.
  bool prepare();

  // One profile request: true when the service accepts the token held.
  bool TokenAccepted();

  // Sign-in at the console (e-mail, password read without echo, confirmation by number) followed
  // by the grant. 0 when a token was granted, 1 on any failure (with a message on standard output).
  int authenticate();

  // Sign-in in the browser (api/login_window.h) followed by the grant. 0 granted; 1 cancelled or
  // the grant failed; 2 the code is empty as narrow text.
  int authenticate_Web();

  // Exchanges the authorization code for the token, keeps it and saves it when it is not empty.
  // 0 when the reply's status is 200 (even without a token in it); otherwise prints
  // "Grant access_token failed" on standard output and returns 1.
  int Grant_token(std::string auth_code);

  // Folder and file operations. Items are named by the service's encoded paths ("/" + one
  // identifier per level, as listings state them; a path without a leading "/" gets one, an
  // empty one is the root), new names are display names. Each is one request on this object's
  // connection and is true (or a parsed reply) exactly when the service answered 200; otherwise
  // it writes "<Operation> failed" and the reply body to standard error. A new name that is
  // empty, starts with "." or holds one of <>:"/\|?* is refused with "newname is invalid" before
  // anything is sent; deleting or renaming the root ("" or "/") is refused silently. The wide
  // overloads convert the paths from UTF-8 wide text and do the same.

  // The folder's children, or with `deep` its whole subtree (each folder before its content);
  // an empty pointer on failure, also when the reply's text is cut short.
  std::shared_ptr<jsonitem> ListFolder(std::string encoded_path, bool deep);
  std::shared_ptr<jsonitem> ListFolder(std::wstring encoded_path);  // never deep
  // The same request as ListFolder, its reply's text left unread in response.body (for a reader
  // of its own, such as one that makes no JSON values): true when the service answered 200,
  // whatever the text holds.
  bool ListFolderText(std::string encoded_path, bool deep);
  bool AddFolder(std::string encoded_path, std::wstring newfoldername);
  bool AddFolder(const std::wstring& encoded_path, const std::wstring& newfoldername);
  bool DeleteFolder(std::string encoded_path);
  bool DeleteFolder(const std::wstring& encoded_path);
  bool RenameFolder(std::string encoded_path_old, std::wstring newfoldername);
  bool RenameFolder(const std::wstring& encoded_path_old, const std::wstring& newfoldername);
  // Copies or moves the folder into the folder `encoded_path_new` under `newfoldername`; a
  // `mode` other than copy or move sends no operation and leaves the choice to the service.
  bool CopyMoveFolder(std::string encoded_path_old, std::string encoded_path_new,
                      std::wstring newfoldername, copymode mode);
  bool CopyMoveFolder(const std::wstring& encoded_path_old, const std::wstring& encoded_path_new,
                      const std::wstring& newfoldername, copymode mode);
  bool _DeleteFile(std::string encoded_path);
  bool _DeleteFile(const std::wstring& encoded_path);
  bool RenameFile(std::string encoded_path_old, std::wstring newfilename);
  bool RenameFile(const std::wstring& encoded_path_old, const std::wstring& newfilename);
  bool CopyMoveFile(std::string encoded_path_old, std::string encoded_path_new,
                    std::wstring newfilename, copymode mode);
  bool CopyMoveFile(const std::wstring& encoded_path_old, const std::wstring& encoded_path_new,
                    const std::wstring& newfilename, copymode mode);

  // Downloads, several files at once. Every download of the object shares its download limit
  // of connections (at least one), which are kept between files and downloads and closed after 30
  // seconds idle or when the object goes. A file is fetched in ranges of 4 MiB, a small one in
  // one request, a large one over several connections, and its sink gets its bytes in file
  // order. No range is asked for more than twelve ranges beyond the bytes its sink has taken, and
  // no more than twelve ranges' bytes fetched ahead wait for the bytes before them, all files
  // together: memory does not grow with the file or the number of files.
  //
  // A download fails, with its event saying why, for a negative size or an invalid id ("Invalid
  // File id" on standard error), a final status (a 401 after the token was found accepted once
  // more, any other status but 200, 206, 408, 429 and 5xx at once), a Content-Range whose total
  // is not the size (the file changed), 30 failed requests in a row, a reply of another range or
  // length six times ("206 unmatch ..." on standard error for each of 206), no byte for three
  // minutes, a file slower than three minutes plus one second per 16 KiB, no connection that could
  // be made, or a sink that refused bytes. A connection that cannot be made costs its worker
  // only: the downloads go on over the others. One download's failure leaves the others alone.

  // Queues the download of the remote file `encoded_file_id` (an id as listings state it:
  // letters, digits, "-", "_" and "=") of exactly `size` bytes into `sink`, which outlives the
  // download's end event (or its cancellation); returns its ticket.
  std::uint64_t QueueDownload(const std::string& encoded_file_id, std::int64_t size,
                              DownloadSink& sink);
  // The next event of the queued downloads: one that ended (its last event), or else one whose
  // sink took bytes since its last event (at most every 100 ms). Nothing when none came within
  // `wait`.
  std::optional<DownloadEvent> NextDownloadEvent(std::chrono::milliseconds wait);
  // Ends the download `ticket` without an event; its sink is not written to once this returns.
  void CancelDownload(std::uint64_t ticket);

  // Downloads one file into `out`, in file order, as QueueDownload does, and waits for its end;
  // the events of other downloads are left for NextDownloadEvent. `callback` (may be null) gets
  // progress values in bytes on the calling thread, the last one the size. True when all of the
  // file was written; false with LastDownloadFailure() saying why.
  bool DownloadFile(std::string encoded_file_id, std::ostream& out, std::int64_t wantSize,
                    void (*callback)(std::int64_t));
  // The same into the local file `filename` (a path, "\\" or "/" between its parts), or to
  // standard output when it is empty. The file is written beside the target and replaces it only
  // when the download succeeded: a failed download leaves an existing file as it was. An
  // existing pipe or device is written directly. "cannot open file :<name>" on standard error
  // when it cannot be written.
  bool DownloadFile(std::string encoded_file_id, std::wstring filename, std::int64_t wantSize,
                    void (*callback)(std::int64_t));
  // The same with the id as wide text and no progress reports.
  bool DownloadFile(const std::wstring& encoded_file_id, const std::wstring& filename,
                    std::int64_t wantSize);
  // Why the last DownloadFile of this object returned false (none after one that returned true),
  // and the final status that refused it (0 unless refused).
  DownloadFailure LastDownloadFailure() const { return last_download_failure; }
  std::int32_t LastDownloadStatus() const { return last_download_status; }

  // Uploads the local file `infilename` (a path, "\\" or "/" between its parts) into the folder
  // `encoded_path` under the file's own name, announcing it with "Expect: 100-continue" so that
  // a refused upload sends no file byte; an existing file of that name is replaced. Writes
  // "upload.", a dot per 32 MiB sent, "transfer finished," and "done" to standard error, or
  // "UploadFile failed" on a line of its own (with the reply body when the service answered).
  // `callback` (may be null) gets the progress values of HttpsClient::POSTfile. True when the
  // service answered 200.
  bool UploadFile(std::string encoded_path, std::wstring infilename,
                  void (*callback)(std::int64_t));
  // The same with the folder's path as wide text and no progress reports.
  bool UploadFile(std::wstring encoded_path, std::wstring infilename);

 private:
  friend std::unique_ptr<KumuloAPI> MakeKumuloAPI(ClientSettings settings);
  // Made as KumuloAPI() is, with `settings` (api/client_settings.h, internal to the library)
  // instead of the defaults.
  explicit KumuloAPI(const ClientSettings& settings);

  std::unique_ptr<const ClientSettings> client_settings;  // never null
  std::wstring access_token;
  std::wstring saved_token;  // what the token file holds as far as this object knows
  std::unique_ptr<ObjectDownloads> downloads;  // its engine and the connections it keeps
  DownloadFailure last_download_failure = DownloadFailure::none;
  std::int32_t last_download_status = 0;
};
