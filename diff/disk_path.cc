/*
 * Converts to UTF-8 first: no multibyte character there contains a backslash byte.
 */
#include "diff/disk_path.h"

#include <algorithm>

#include "api/client.h"

std::string DiskPath(const std::wstring& path) {
  std::string disk = WideChartoUTF8(path);
  std::replace(disk.begin(), disk.end(), '\\', '/');
  return disk;
}
