#include "api/token_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "api/aes_filter.h"
#include "api/text.h"

std::wstring LoadToken(const std::filesystem::path& file) {
  try {
    std::ifstream stream(file, std::ios::binary);
    iAESfilter filter(stream);
    std::string word;
    filter >> word;
    return UTF8toWideChar(word);
  } catch (...) {
    // A token that cannot be read is no token: the caller signs in again.
    return {};
  }
}

namespace {

void WriteOwnerOnly(const std::filesystem::path& file, const std::string& bytes) {
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) return;
  // The mode given to open() applies only to a new file; an older one may be wider.
  fchmod(fd, S_IRUSR | S_IWUSR);
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
    if (written <= 0) break;
    done += static_cast<std::size_t>(written);
  }
  close(fd);
}

}  // namespace

void SaveToken(const std::wstring& token, const std::filesystem::path& file) {
  // Sealed in memory first, so that the file is written by one owner-only descriptor.
  std::ostringstream sealed;
  try {
    oAESfilter filter(sealed);
    filter << WideChartoUTF8(token);
  } catch (...) {
    return;
  }
  WriteOwnerOnly(file, sealed.str());
}
