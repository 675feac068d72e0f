/*
 * Turns a typed path into disk bytes, then swaps its separators there.
 */
#include "diff/local/disk_path.h"

#include <algorithm>

#include "platform/local_name.h"

std::string DiskPath(const std::wstring& path) {
  std::string disk = platform::WideToLocalName(path);
  std::replace(disk.begin(), disk.end(), '\\', '/');
  return disk;
}
