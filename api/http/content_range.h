// The value of a Content-Range header of a 206 reply. Internal.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// What "bytes FIRST-LAST/TOTAL" states; `total` is -1 when it is "*".
struct ContentRange {
  std::int64_t first = -1;
  std::int64_t last = -1;
  std::int64_t total = -1;
};

// The range that `value` states; nothing when it is not of that form.
std::optional<ContentRange> ReadContentRange(std::string_view value);
