// The pieces of a multipart/form-data upload body around the file's bytes. Internal.
#pragma once

#include <string>

// A fresh boundary: 32 hyphens and 32 letters or digits drawn from a process-wide generator that
// is seeded once from the system's random source. Safe to call from any thread.
std::string MakeBoundary();

// "--" boundary CR LF, the part's Content-Disposition (form field "file", `filename` as given,
// UTF-8) and Content-Type headers, and the empty line: everything before the file's bytes.
std::string MultipartHead(const std::string& boundary, const std::string& filename);

// CR LF "--" boundary "--" CR LF: everything after the file's bytes.
std::string MultipartTail(const std::string& boundary);

// The name of the file in `path`, the text after its last "\" or "/" (the whole path when it
// has neither), as UTF-8.
std::string UploadFileName(const std::wstring& path);

// `path` in the operating system's form, UTF-8 with every "\" turned into "/".
std::string LocalFilePath(const std::wstring& path);
