/*
 * Derives a key and initialisation vector from passphrase and salt, then runs data through
 * OpenSSL's EVP cipher in pieces. One object serves one message: construct it with a direction,
 * call Update for the pieces in order, then Finish once. Both append to the caller's vector, so
 * one vector can collect the whole result. On failure both cut the vector back to its former
 * length before they throw, and the direction decides the exception type.
 */
#include "api/auth/aes_cipher.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>

namespace {

constexpr int kIterations = 1000;
constexpr std::size_t kKeySize = 32;
constexpr std::size_t kIvSize = 16;
constexpr std::size_t kSaltSize = 8;
constexpr std::size_t kBlockSize = 16;

}  // namespace

std::vector<unsigned char> NewSalt() {
  std::vector<unsigned char> salt(kSaltSize);
  if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1)
    throw std::runtime_error("no random bytes for the token file's salt");
  return salt;
}

void AESCipher::ContextDeleter::operator()(EVP_CIPHER_CTX* context) const {
  EVP_CIPHER_CTX_free(context);
}

AESCipher::AESCipher(Direction direction, std::string_view passphrase,
                     const std::vector<unsigned char>& salt)
    : direction_(direction), context_(EVP_CIPHER_CTX_new()) {
  // One PBKDF2 run of 48 bytes gives the same bytes as two successive requests of 32 and 16.
  std::array<unsigned char, kKeySize + kIvSize> key_and_iv{};
  // The chain stops at the first failure, so a null context never reaches EVP_CipherInit_ex. The
  // result is kept rather than thrown on at once, because the derived key must be erased on both
  // paths.
  const bool ok =
      context_ &&
      PKCS5_PBKDF2_HMAC(passphrase.data(), static_cast<int>(passphrase.size()), salt.data(),
                        static_cast<int>(salt.size()), kIterations, EVP_sha1(),
                        static_cast<int>(key_and_iv.size()), key_and_iv.data()) == 1 &&
      EVP_CipherInit_ex(context_.get(), EVP_aes_256_cbc(), nullptr, key_and_iv.data(),
                        key_and_iv.data() + kKeySize, direction == Direction::encrypt) == 1;
  OPENSSL_cleanse(key_and_iv.data(), key_and_iv.size());
  if (!ok) throw std::runtime_error("the token file's cipher cannot be set up");
}

AESCipher::~AESCipher() = default;

void AESCipher::Update(const unsigned char* data, std::size_t size,
                       std::vector<unsigned char>& out) {
  if (size == 0) return;
  const std::size_t start = out.size();
  // Output can exceed this call's input: with 15 bytes held back, 17 more encrypt to 32. One extra
  // block covers that, and the vector is trimmed once `written` is known.
  out.resize(start + size + kBlockSize);
  int written = 0;
  if (EVP_CipherUpdate(context_.get(), out.data() + start, &written, data,
                       static_cast<int>(size)) != 1) {
    out.resize(start);
    if (direction_ == Direction::decrypt) throw AESDecryptError();
    throw std::runtime_error("the token file cannot be encrypted");
  }
  out.resize(start + static_cast<std::size_t>(written));
}

void AESCipher::Finish(std::vector<unsigned char>& out) {
  const std::size_t start = out.size();
  // Encryption adds 16 bytes here even when the input was a multiple of 16, as the padding then
  // fills a block of its own. Decryption adds 0 to 15.
  out.resize(start + kBlockSize);
  int written = 0;
  if (EVP_CipherFinal_ex(context_.get(), out.data() + start, &written) != 1) {
    out.resize(start);
    if (direction_ == Direction::decrypt) throw AESDecryptError();
    throw std::runtime_error("the token file cannot be encrypted");
  }
  out.resize(start + static_cast<std::size_t>(written));
}
