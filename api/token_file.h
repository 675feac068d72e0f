// The saved access token: the file "token" in the working directory, sealed by the AES filter
// streams (api/aes_filter.h). Internal to the library; used by the API object's thread only.
#pragma once

#include <filesystem>
#include <string>

inline const std::filesystem::path kTokenFile = "token";

// The first white-space-delimited word of the file's plaintext, from UTF-8. Empty, without a
// message, when the file is missing, short or empty, or does not decrypt.
std::wstring LoadToken(const std::filesystem::path& file = kTokenFile);

// Replaces the file with the sealed UTF-8 text of `token`. The file is readable and writable by
// its owner only, also when it existed before with wider permissions. Failures are not reported.
void SaveToken(const std::wstring& token, const std::filesystem::path& file = kTokenFile);
