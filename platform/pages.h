// Zero-filled read-write memory taken from the operating system in whole pages.
#pragma once

#include <cstddef>
#include <vector>

namespace platform {

// A block of zero-filled pages from an anonymous mapping, released when the object goes. A block
// that could not be had is empty (data() is null, size() is 0); nothing may be written to it.
// Move-only; one thread at a time, though the block may be released on any thread.
class PageBuffer {
 public:
  PageBuffer() = default;
  explicit PageBuffer(std::size_t size);
  PageBuffer(PageBuffer&& other) noexcept;
  PageBuffer& operator=(PageBuffer&& other) noexcept;
  PageBuffer(const PageBuffer&) = delete;
  PageBuffer& operator=(const PageBuffer&) = delete;
  ~PageBuffer();

  char* data() const { return data_; }
  std::size_t size() const { return size_; }
  explicit operator bool() const { return data_ != nullptr; }

 private:
  void Release();

  char* data_ = nullptr;
  std::size_t size_ = 0;
};

// Asks the kernel to back the whole huge pages inside [data, data + size) with huge pages, so that
// memory about to be filled completely costs one fault per huge page instead of one per small page.
// Advice only: where the kernel cannot or will not use huge pages, nothing changes.
void AdviseHugePages(char* data, std::size_t size);

// Reserves room for `count` elements in the empty `elements` and asks for huge pages for it before
// anything is written there: a large array about to be filled, such as one record for each entry
// of a large listing.
template <typename T>
void ReserveInHugePages(std::vector<T>& elements, std::size_t count) {
  elements.reserve(count);
  AdviseHugePages(reinterpret_cast<char*>(elements.data()), elements.capacity() * sizeof(T));
}

}  // namespace platform
