#include "platform/pages.h"

#include <sys/mman.h>

#include <cstdint>
#include <utility>

namespace platform {

namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

// Pages are touched only when first written, so an untouched block costs nothing. A large block
// that is filled completely would cost one fault per small page, so beyond its first part it asks
// for huge pages; the first part keeps small pages so that a block that only ever holds a few
// kilobytes (a small file) costs a few small faults, not a whole huge page of zeroing.
constexpr std::size_t kSmallPagePart = kHugePage;

}  // namespace

void AdviseHugePages(char* data, std::size_t size) {
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (begin + size) & ~(kHugePage - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

PageBuffer::PageBuffer(std::size_t size) {
  if (size == 0) return;
  void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return;
  data_ = static_cast<char*>(mapped);
  size_ = size;
  if (size_ > 2 * kSmallPagePart) AdviseHugePages(data_ + kSmallPagePart, size_ - kSmallPagePart);
}

PageBuffer::PageBuffer(PageBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

PageBuffer& PageBuffer::operator=(PageBuffer&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

PageBuffer::~PageBuffer() { Release(); }

void PageBuffer::Release() {
  if (data_ != nullptr) munmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
}

}  // namespace platform
