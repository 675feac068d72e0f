#include "api/auth/token_file.h"

#include <cerrno>
#include <optional>
#include <sstream>

#include "api/auth/aes_filter.h"
#include "api/text.h"
#include "platform/file_io.h"

namespace {

// Far beyond any real token file (salt and a few blocks), so that a planted large file or one
// that keeps growing is not read on and on.
constexpr std::size_t kTokenFileLimit = 64 * 1024;

}  // namespace

std::wstring LoadToken(const std::filesystem::path& file) {
  const std::optional<std::string> sealed = platform::ReadSmallFile(file, kTokenFileLimit);
  if (!sealed) return {};
  try {
    std::istringstream stream(*sealed);
    iAESfilter filter(stream);
    std::string word;
    filter >> word;
    return UTF8toWideChar(word);
  } catch (...) {
    // A token that cannot be read is no token: the caller signs in again.
    return {};
  }
}

int SaveToken(const std::wstring& token, const std::filesystem::path& file) {
  // Sealed in memory first, so that the file is replaced in one step.
  std::ostringstream sealed;
  try {
    oAESfilter filter(sealed);
    filter << WideChartoUTF8(token);
  } catch (...) {
    return EINVAL;
  }
  return platform::ReplaceFileOwnerOnly(file, sealed.str()) ? 0 : errno;
}
