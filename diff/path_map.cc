/*
 * Packs wide text into seven-bit groups and back, and copies byte strings into blocks that never
 * move, so a returned view holds until its block is freed.
 */
#include "diff/path_map.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace path_map_detail {
namespace {

constexpr std::size_t kBlockSize = std::size_t{1} << 20;

}  // namespace

void AppendPacked(std::string& out, const std::wstring& text) {
  for (const wchar_t c : text) {
    auto value = static_cast<std::uint32_t>(c);
    // The low seven bits go first, and a set high bit says more follow: U+00E9 becomes E9 01.
    for (; value >= 0x80; value >>= 7) out += static_cast<char>(0x80 | (value & 0x7F));
    out += static_cast<char>(value);
  }
}

std::wstring UnpackWide(std::string_view bytes) {
  std::wstring text;
  // Each character took at least one byte, so this is always room enough.
  text.reserve(bytes.size());
  std::uint32_t value = 0;
  int shift = 0;
  for (const char byte : bytes) {
    const auto group = static_cast<unsigned char>(byte);
    value |= static_cast<std::uint32_t>(group & 0x7F) << shift;
    if (group & 0x80) {
      shift += 7;
      continue;
    }
    text += static_cast<wchar_t>(value);
    value = 0;
    shift = 0;
  }
  return text;
}

std::string_view TextArena::Keep(std::string_view bytes) {
  if (bytes.empty()) return {};
  // The old block's remaining room is given up, since growing it would move bytes that views point
  // to.
  if (bytes.size() > capacity_ - used_) {
    capacity_ = std::max(kBlockSize, bytes.size());
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(capacity_));
    used_ = 0;
  }
  char* const kept = blocks_.back().get() + used_;
  std::memcpy(kept, bytes.data(), bytes.size());
  used_ += bytes.size();
  return {kept, bytes.size()};
}

void TextArena::clear() {
  blocks_.clear();
  // Zero room makes the next non-empty Keep allocate before it reads blocks_.back().
  used_ = capacity_ = 0;
}

}  // namespace path_map_detail
