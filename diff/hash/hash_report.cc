#include "diff/hash/hash_report.h"

#include <cinttypes>
#include <cstdio>

#include "api/client.h"
#include "diff/hash/hash_kind.h"

std::string HashCheckLine(std::size_t counter, std::size_t total, const std::wstring& name) {
  return std::to_string(counter) + "/" + std::to_string(total) +
         " hash check:" + WideChartoUTF8(name) + "\n";
}

std::string ProgressLine(std::int64_t processed, std::int64_t size, std::uint64_t elapsed_ms) {
  const double percent = size == 0 ? 100.0 : processed * 100.0 / size;
  const double speed = elapsed_ms == 0 ? 0.0 : processed / 1048576.0 * 1000.0 / elapsed_ms;
  char line[160];
  std::snprintf(line, sizeof line,
                "%" PRId64 " / %" PRId64 " bytes (%.2f %%) processed...(%.2f MiB/sec)\r", processed,
                size, percent, speed);
  return line;
}

std::wstring HashText(HashFilter::hashfilter& filter, std::uint32_t mask) {
  std::string text = "\n";
  for (const HashFilter::HashKind& kind : HashFilter::kHashKinds) {
    if (mask & kind.bit) text += kind.label + filter.rdbuf()->GetHash(kind.bit) + "\n";
  }
  return UTF8toWideChar(text);
}

std::string DigestOf(const std::wstring& hashtext, const HashFilter::HashKind& kind) {
  const std::wstring label = L"\n" + UTF8toWideChar(kind.label);
  const std::size_t at = hashtext.find(label);
  if (at == std::wstring::npos) return "";
  const std::size_t start = at + label.size();
  return WideChartoUTF8(hashtext.substr(start, hashtext.find(L'\n', start) - start));
}
