#include "api/body_buffer.h"

#include <sys/mman.h>

#include <cstdint>

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kWorthHugePages = std::size_t{16} << 20;

// Advice only: where the kernel cannot or will not use huge pages, nothing changes.
void AdviseHugePages(char* begin, std::size_t size) {
  const auto first = (reinterpret_cast<std::uintptr_t>(begin) + kHugePage - 1) & ~(kHugePage - 1);
  const auto last = (reinterpret_cast<std::uintptr_t>(begin) + size) & ~(kHugePage - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace

void GrowBody(std::vector<char>& body, std::size_t size) {
  if (size >= kWorthHugePages && size > body.capacity()) {
    body.reserve(size);
    AdviseHugePages(body.data() + body.size(), size - body.size());
  }
  body.resize(size);
}
