// The digest kinds that the hashing stream computes, as bits of a mask.
#pragma once

#include <cstdint>

namespace HashFilter {

enum Hash : std::uint32_t {
  SHA512 = 1,
  SHA384 = 2,
  SHA256 = 4,
  SHA1 = 8,
  RIPEMD160 = 16,
  MD5 = 32,
};

}  // namespace HashFilter
