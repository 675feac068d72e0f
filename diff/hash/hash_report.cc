/*
 * Builds the texts shown around hashing and reads single digests back out of them, relying on each
 * digest having its own line.
 */
#include "diff/hash/hash_report.h"

#include "api/client.h"
#include "diff/hash/hash_kind.h"

std::string HashCheckLine(std::size_t counter, std::size_t total, const std::wstring& name) {
  return std::to_string(counter) + "/" + std::to_string(total) +
         " hash check:" + WideChartoUTF8(name) + "\n";
}

std::wstring HashText(HashFilter::hashfilter& filter, std::uint32_t mask) {
  std::string text = "\n";
  for (const HashFilter::HashKind& kind : HashFilter::kHashKinds) {
    if (mask & kind.bit) text += kind.label + filter.rdbuf()->GetHash(kind.bit) + "\n";
  }
  return UTF8toWideChar(text);
}

std::string DigestOf(const std::wstring& hashtext, const HashFilter::HashKind& kind) {
  // HashText opens with a newline, so this search finds the first label too.
  const std::wstring label = L"\n" + UTF8toWideChar(kind.label);
  const std::size_t at = hashtext.find(label);
  if (at == std::wstring::npos) return "";
  const std::size_t start = at + label.size();
  // For "\nMD5:ab\n", start is 5 and the length 7 - 5 = 2.
  return WideChartoUTF8(hashtext.substr(start, hashtext.find(L'\n', start) - start));
}
