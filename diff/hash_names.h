// The digests that a run can compute, with the names the command line and the output use for
// them, in the order in which they are always shown.
#pragma once

#include <cstdint>

struct HashName {
  std::uint32_t bit;     // HashFilter::Hash value
  const wchar_t* lower;  // as typed after /hash
  const wchar_t* upper;
  const char* label;  // as echoed and as shown before a digest
};

inline constexpr HashName kHashNames[] = {
    {32, L"md5", L"MD5", "MD5"},         {8, L"sha1", L"SHA1", "SHA1"},
    {4, L"sha256", L"SHA256", "SHA256"}, {2, L"sha384", L"SHA384", "SHA384"},
    {1, L"sha512", L"SHA512", "SHA512"}, {16, L"ripemd160", L"RIPEMD160", "RIPEMD160"},
};
