/*
 * Searches one directory in two steps: a name filter tells the listing what to keep, then the kept
 * entries are converted and appended to the caller's vector.
 */
#include "diff/local/find_files.h"

#include <string_view>

#include "diff/select/wildcard.h"
#include "platform/local_name.h"

namespace {

// "*", the pattern of every walk and of most searches, needs no look at the name.
bool NameMatches(const std::wstring& pattern, std::string_view name) {
  return pattern == L"*" ||
         WildcardMatch(pattern, platform::LocalNameToWide(name), LetterCase::ignored);
}

}  // namespace

int FindFiles(int directory, const DirectorySearch& search, std::vector<FoundFile>& found) {
  std::vector<platform::DirectoryEntry> entries;
  const int error = ListDirectory(
      directory,
      [&search](std::string_view name) {
        if (NameMatches(search.pattern, name)) return platform::Wanted::anything;
        // With pattern "*.txt" and subdirectories "*", a directory "src" is kept here, but a file
        // "a.c" is not.
        if (!search.subdirectories.empty() && NameMatches(search.subdirectories, name)) {
          return platform::Wanted::if_directory;
        }
        return platform::Wanted::nothing;
      },
      entries);
  found.reserve(found.size() + entries.size());
  for (platform::DirectoryEntry& entry : entries) {
    std::wstring name = platform::LocalNameToWide(entry.name);
    // Matched again, since an entry does not tell which pattern let it in; false marks a directory
    // kept only for descending.
    const bool matches = NameMatches(search.pattern, entry.name);
    found.push_back({std::move(entry.name), std::move(name), entry.isdir, matches, entry.size,
                     entry.mtime, entry.identity});
  }
  return error;
}
