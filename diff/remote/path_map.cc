#include "diff/remote/path_map.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace path_map_detail {
namespace {

constexpr std::size_t kBlockSize = 512;

}  // namespace

// Room for the longest packing of every character is made at once, and the text is written in
// place: a listing packs several paths per item.
void AppendPacked(std::string& out, const std::wstring& text) {
  constexpr std::size_t kMostBytesPerCharacter = 5;  // 32 bits in groups of seven
  const std::size_t start = out.size();
  out.resize(start + kMostBytesPerCharacter * text.size());
  char* at = out.data() + start;
  for (const wchar_t c : text) {
    auto value = static_cast<std::uint32_t>(c);
    for (; value >= 0x80; value >>= 7) *at++ = static_cast<char>(0x80 | (value & 0x7F));
    *at++ = static_cast<char>(value);
  }
  out.resize(at - out.data());
}

std::wstring UnpackWide(std::string_view bytes) {
  std::wstring text;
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
  used_ = capacity_ = 0;
}

}  // namespace path_map_detail
