/*
 * Produces the text that surrounds a file in an upload body, and the two forms of its path: the
 * name sent and the path opened. Head, tail and the request's Content-Type must all use the same
 * boundary from one MakeBoundary() call.
 */
#include "api/http/multipart_body.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <random>

#include "api/text.h"

namespace {

constexpr char kBoundaryLetters[] =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

// The generator has no lock of its own; MakeBoundary() holds its mutex around every draw.
std::mt19937_64& BoundaryGenerator() {
  static std::mt19937_64 gen{std::random_device{}()};
  return gen;
}

}  // namespace

std::string MakeBoundary() {
  static std::mutex gen_mutex;
  // sizeof is 63 with the terminating null, so the highest index is 61, the last of 62 letters and
  // digits.
  std::uniform_int_distribution<int> pick(0, sizeof kBoundaryLetters - 2);
  std::string boundary(32, '-');
  std::lock_guard lock(gen_mutex);
  for (int i = 0; i < 32; ++i) boundary += kBoundaryLetters[pick(BoundaryGenerator())];
  return boundary;
}

std::string MultipartHead(const std::string& boundary, const std::string& filename) {
  const std::multimap<std::string, std::string> part_headers{
      {"Content-Disposition", "form-data; name=\"file\"; filename=\"" + filename + "\""},
      {"Content-Type", "application/octet-stream"},
  };
  std::string head = "--" + boundary + "\r\n";
  for (const auto& [name, value] : part_headers) head += name + ": " + value + "\r\n";
  return head + "\r\n";
}

// The leading CR LF belongs to the delimiter, not to the file's content.
std::string MultipartTail(const std::string& boundary) { return "\r\n--" + boundary + "--\r\n"; }

std::string UploadFileName(const std::wstring& path) {
  const size_t separator = path.find_last_of(L"\\/");
  return WideChartoUTF8(separator == std::wstring::npos ? path : path.substr(separator + 1));
}

std::string LocalFilePath(const std::wstring& path) {
  std::string local = WideChartoUTF8(path);
  // Replacing bytes after the conversion is sound, as UTF-8 never uses the byte of "\" inside a
  // longer character.
  std::replace(local.begin(), local.end(), '\\', '/');
  return local;
}
