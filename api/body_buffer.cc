/*
 * Grows a body's vector, asking for huge pages only when a large body needs a new block.
 */
#include "api/body_buffer.h"

#include "platform/pages.h"

namespace {

constexpr std::size_t kWorthHugePages = std::size_t{16} << 20;

}  // namespace

void GrowBody(std::vector<char>& body, std::size_t size) {
  if (size >= kWorthHugePages && size > body.capacity()) {
    body.reserve(size);
    // Must precede resize, which touches these pages.
    platform::AdviseHugePages(body.data() + body.size(), size - body.size());
  }
  body.resize(size);
}
