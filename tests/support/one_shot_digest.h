// OpenSSL's one-shot digest of a byte string, the reference that the hashing stream must match.
#pragma once

#include <openssl/evp.h>

#include <string>

// Lower-case hexadecimal digest of `bytes` by the algorithm named as OpenSSL names it; empty when
// the algorithm is not available.
inline std::string OneShotDigest(const char* algorithm, const std::string& bytes) {
  EVP_MD* md = EVP_MD_fetch(nullptr, algorithm, nullptr);
  unsigned char value[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  const bool ok =
      md != nullptr && EVP_Digest(bytes.data(), bytes.size(), value, &length, md, nullptr) == 1;
  EVP_MD_free(md);
  std::string hex;
  for (unsigned int i = 0; ok && i < length; ++i) {
    static constexpr char kDigits[] = "0123456789abcdef";
    hex += {kDigits[value[i] >> 4], kDigits[value[i] & 15]};
  }
  return hex;
}
