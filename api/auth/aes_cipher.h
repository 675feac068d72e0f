// The token file's cipher: AES-256 in CBC mode with PKCS#7 padding, keyed from a passphrase and an
// 8-byte salt by PBKDF2 with HMAC-SHA1 and 1000 iterations. The first 32 bytes that PBKDF2 yields
// are the key and the next 16 the initialisation vector. Internal to the library.
#pragma once

#include <openssl/types.h>

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

// A decrypted final block whose padding is not valid PKCS#7: a wrong passphrase or a damaged file.
class AESDecryptError : public std::runtime_error {
 public:
  AESDecryptError() : std::runtime_error("token file does not decrypt") {}
};

// 8 bytes from the secure random source. Throws std::runtime_error when none can be had.
std::vector<unsigned char> NewSalt();

// One streaming transform, encrypting or decrypting. Used by one thread; not copyable.
class AESCipher {
 public:
  enum class Direction { encrypt, decrypt };

  // Throws std::runtime_error when the cipher cannot be set up.
  AESCipher(Direction direction, std::string_view passphrase,
            const std::vector<unsigned char>& salt);
  ~AESCipher();
  AESCipher(const AESCipher&) = delete;
  AESCipher& operator=(const AESCipher&) = delete;

  // Transforms `size` bytes and appends what is complete to `out`; the transform holds back a
  // partial block (and, when decrypting, the last whole block, which may carry the padding).
  void Update(const unsigned char* data, std::size_t size, std::vector<unsigned char>& out);

  // Ends the transform: pads and emits the last block, or checks and strips the padding.
  // Throws AESDecryptError when decrypting input whose padding is not valid.
  void Finish(std::vector<unsigned char>& out);

 private:
  struct ContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const;
  };
  Direction direction_;
  std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter> context_;
};
