#include "diff/remote/kumulo_file_item.h"

namespace {

std::string Utf8Member(const json_object& entry, const std::string& key) {
  return WideChartoUTF8(entry[key]->GetString());
}

FILETIME TimeMember(const json_object& entry, const std::string& key) {
  return platform::FileTimeFromUnixMilliseconds(entry[key]->GetDouble());
}

// A name may hold lone surrogates written as \u escapes. Local names use U+DC80..U+DCFF for their
// bytes that are not UTF-8, so a remote "caf\udce9" would pair with a local "caf" + byte E9:
// moved beyond the last code point, a remote surrogate matches no local name and stays apart
// from every other one. Both still print as U+FFFD.
std::wstring RemoteName(std::wstring name) {
  constexpr wchar_t kFirst = 0xD800, kLast = 0xDFFF, kBeyondUnicode = 0x110000;
  for (wchar_t& c : name) {
    if (c >= kFirst && c <= kLast) c = static_cast<wchar_t>(c - kFirst + kBeyondUnicode);
  }
  return name;
}

}  // namespace

KumuloFileItem::KumuloFileItem(const json_object& entry)
    : name(RemoteName(entry["name"]->GetString())),
      path(Utf8Member(entry, "path")),
      id(Utf8Member(entry, "id")),
      mount_point(Utf8Member(entry, "mount_point")),
      size(entry["size"]->GetInteger()),
      mtime(TimeMember(entry, "mtime")),
      ctime(TimeMember(entry, "ctime")),
      btime(TimeMember(entry, "birth_time")) {}

std::wstring KumuloFileItem::namepath() const {
  if (name.empty()) return L"";
  const std::wstring& parent = parentpath;
  std::wstring path;
  path.reserve(parent.size() + 1 + name.size());
  path += parent;
  path += L'\\';
  path += name;
  return path;
}

std::string KumuloFileItem::gouppath(std::string path) {
  const std::size_t last = path.rfind('/');
  if (last == std::string::npos) return path;
  if (last <= 1) return "";
  path.resize(last);
  return path;
}

std::wstring KumuloFileItem::gouppath(std::wstring path) {
  std::size_t last = path.find_last_of(kDisplaySeparators);
  // A trailing separator belongs to the folder's own name.
  if (last != std::wstring::npos && last + 1 == path.size()) {
    last = last == 0 ? std::wstring::npos : path.find_last_of(kDisplaySeparators, last - 1);
  }
  if (last == std::wstring::npos) return L"";
  if (last == 0) return L"\\";
  if (last == 1) return L"\\\\";
  path.resize(last + 1);
  return path;
}
