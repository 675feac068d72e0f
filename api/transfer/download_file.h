// Downloading one remote file, named by its file id, into a stream, and a download's target on
// disk or standard output. Internal; the bodies of KumuloAPI::DownloadFile, whose header states
// what a download does and reports.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "api/downloads.h"
#include "api/transfer/object_downloads.h"

// Downloads `file_id` of exactly `size` bytes into `out` over `downloads`, with `token`, and waits
// for its end on the calling thread, which also gets the progress values for `callback` (may be
// null): the bytes written so far, the last one the size. Returns the download's end. Never
// throws: an output that throws fails the download.
DownloadEvent DownloadIntoStream(ObjectDownloads& downloads, const std::string& file_id,
                                 const std::string& token, std::int64_t size, std::ostream& out,
                                 void (*callback)(std::int64_t));

// Runs `download` into the local file `filename` ("\\" or "/" between its parts), written beside
// it and put in its place only when `download` succeeded, or into standard output (flushed) when
// `filename` is empty. "cannot open file :<name>" or "cannot write file :<name>" on standard
// error when the file cannot be written; `download` is then not run, or its result is lost.
bool DownloadIntoFile(const std::wstring& filename,
                      const std::function<bool(std::ostream&)>& download);
