#include "diff/find_files.h"

#include <locale>
#include <string_view>

#include "api/client.h"
#include "diff/disk_path.h"

namespace {

// Letter case is folded by Unicode's rules whatever the user's locale, as the file systems that
// ignore case do; without a UTF-8 locale on the machine, ASCII letters still fold.
wchar_t FoldCase(wchar_t c) {
  static const std::locale utf8 = [] {
    try {
      return std::locale("C.UTF-8");
    } catch (const std::runtime_error&) {
      return std::locale::classic();
    }
  }();
  static const auto& ctype = std::use_facet<std::ctype<wchar_t>>(utf8);
  return ctype.tolower(c);
}

// Wildcard match that returns to the last "*" on a mismatch: linear in practice, never
// exponential.
bool MatchesIgnoringCase(std::wstring_view pattern, std::wstring_view name) {
  std::size_t p = 0, n = 0, star = std::wstring_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == L'*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() &&
               (pattern[p] == L'?' || FoldCase(pattern[p]) == FoldCase(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::wstring_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == L'*') ++p;
  return p == pattern.size();
}

}  // namespace

std::vector<FoundFile> FindFiles(const std::wstring& search, platform::EntryKinds kinds) {
  const std::size_t last = search.rfind(L'\\');
  const std::wstring directory = last == std::wstring::npos ? L"" : search.substr(0, last + 1);
  const std::wstring pattern = last == std::wstring::npos ? search : search.substr(last + 1);
  std::vector<platform::DirectoryEntry> entries;
  platform::ListDirectory(
      DiskPath(directory),
      [&pattern](std::string_view name) {
        // "*", the pattern of every walk and of most searches, needs no look at the name.
        return pattern == L"*" || MatchesIgnoringCase(pattern, UTF8toWideChar(std::string(name)));
      },
      kinds, entries);
  std::vector<FoundFile> found;
  found.reserve(entries.size());
  for (const platform::DirectoryEntry& entry : entries) {
    found.push_back(
        {UTF8toWideChar(entry.name), entry.isdir, entry.size, entry.mtime, entry.identity});
  }
  return found;
}

std::optional<platform::FileIdentity> FindDirectoryIdentity(const std::wstring& directory) {
  return platform::DirectoryIdentity(DiskPath(directory));
}
