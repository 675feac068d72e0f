// The digest kinds: their bits in a mask, and everything the program knows about each of them in
// one table, from which the command line, the hash text and the digests take what they need.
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

struct HashKind {
  Hash bit;
  const char* name;      // as echoed after " hash: "
  const char* label;     // before the digest in a hash text
  const wchar_t* lower;  // the name after /hash (any letter case), in JSON and in help texts
  const char* algorithm;  // the crypto library's name of the algorithm
  int cost;               // CPU time per byte relative to SHA-1, as OpenSSL takes on x86-64
};

// Every kind once, in the order in which they are always shown.
inline constexpr HashKind kHashKinds[] = {
    {MD5, "MD5", "MD5:", L"md5", "MD5", 26},
    {SHA1, "SHA1", "SHA1:", L"sha1", "SHA1", 10},
    {SHA256, "SHA256", "SHA256:", L"sha256", "SHA256", 11},
    {SHA384, "SHA384", "SHA384:", L"sha384", "SHA384", 19},
    {SHA512, "SHA512", "SHA512:", L"sha512", "SHA512", 18},
    {RIPEMD160, "RIPEMD160", "RIPEMD160:", L"ripemd160", "RIPEMD160", 60},
};

// The mask of every kind.
inline constexpr Hash kAllHashes = [] {
  std::uint32_t mask = 0;
  for (const HashKind& kind : kHashKinds) mask |= kind.bit;
  return static_cast<Hash>(mask);
}();

// The entry of the one kind `bit`; null for a value that is not exactly one kind.
constexpr const HashKind* FindHashKind(Hash bit) {
  for (const HashKind& kind : kHashKinds) {
    if (kind.bit == bit) return &kind;
  }
  return nullptr;
}

}  // namespace HashFilter
