// The saved access token: the file "token" in the working directory, sealed by the AES filter
// streams (api/aes_filter.h). Internal to the library; used by the API object's thread only.
#pragma once

#include <filesystem>
#include <string>

inline const std::filesystem::path kTokenFile = "token";

// The first white-space-delimited word of the file's plaintext, from UTF-8. Empty, without a
// message, when the file is missing, short or empty, or does not decrypt, and when it is not a
// regular file (a link, a pipe, a device, a directory) or is larger than any token file: such a
// file is never followed, waited on or read whole.
std::wstring LoadToken(const std::filesystem::path& file = kTokenFile);

// Replaces the file with the sealed UTF-8 text of `token`: a new file that only its owner may read
// and write, written whole under a temporary name beside it and then renamed over it. Whatever
// stood at `file` before (a file of wider permissions, a link to another file, a dangling link) is
// replaced, never written through. A failure (a directory stands at `file`, the directory cannot
// be written, ...) leaves the old file in place and returns the system's error number.
int SaveToken(const std::wstring& token, const std::filesystem::path& file = kTokenFile);
