#include "api/http/body_buffer.h"

#include <algorithm>

#include "platform/pages.h"

namespace {

constexpr std::uint64_t kFirstStep = std::uint64_t{1} << 20;
constexpr std::size_t kWorthHugePages = std::size_t{16} << 20;
// A body whose whole length is known and at most this size (a download's range) gets all of its
// capacity at the first step, so that it grows without a copy; its pages are still taken only as
// the bytes come. A longer one grows step by step: a length announced but never sent must not
// claim memory.
constexpr std::uint64_t kWholeCapacityUpTo = std::uint64_t{64} << 20;

// A large body is read into memory that it has never touched, page by page; asking for huge
// pages first lets the kernel map it in far fewer faults, which is most of the cost of receiving
// a download of hundreds of MiB. The advice comes before the bytes already received are moved
// into the larger block, so that they land on huge pages too.
void GrowBody(std::vector<char>& body, std::size_t size, std::uint64_t end) {
  if (size > body.capacity()) {
    const std::size_t capacity = end <= kWholeCapacityUpTo ? static_cast<std::size_t>(end) : size;
    std::vector<char> larger;
    larger.reserve(capacity);
    if (capacity >= kWorthHugePages) platform::AdviseHugePages(larger.data(), capacity);
    larger.assign(body.begin(), body.end());
    body.swap(larger);
  }
  body.resize(size);
}

std::size_t NextSize(std::size_t filled, std::uint64_t end) {
  const std::uint64_t ahead = std::max<std::uint64_t>(filled, kFirstStep);
  return static_cast<std::size_t>(std::min(end, filled + ahead));
}

}  // namespace

bool AppendUpTo(ByteSource& source, std::vector<char>& body, std::uint64_t end) {
  std::size_t filled = body.size();
  while (filled < end) {
    if (filled == body.size()) GrowBody(body, NextSize(filled, end), end);
    const std::size_t got = source.Read(body.data() + filled, body.size() - filled);
    if (got == 0) break;
    filled += got;
  }
  body.resize(filled);
  return filled == end;
}
