// Encrypted streams of the token file. Internal to the library.
//
// File format: 8 bytes of salt, new for every file, then the AES-256-CBC ciphertext of the
// plaintext with PKCS#7 padding (see api/aes_cipher.h for the key derivation). No header, no
// version, no check beyond the padding.
//
// basic_oAESfilter writes the salt to the underlying stream at construction; what is written to
// the filter is encrypted in memory and reaches the underlying stream, in one write, only when the
// filter is destroyed. Write errors are left in the underlying stream's state.
//
// basic_iAESfilter consumes the whole underlying stream at construction and delivers the
// plaintext. Input shorter than the salt (which is what a missing file gives) and a salt without
// ciphertext read as empty. Ciphertext whose padding does not check (another passphrase, a
// damaged file) throws AESDecryptError out of the reading operation that reached the end.
//
// Only the char instantiation exists. A stream object belongs to one thread.
#pragma once

#include <cstddef>
#include <istream>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string_view>
#include <vector>

#include "api/auth/aes_cipher.h"
#include "api/build_settings.h"

template <class Elem, class Traits = std::char_traits<Elem>>
class basic_AESfilterbuf : public std::basic_streambuf<Elem, Traits> {
  static_assert(sizeof(Elem) == 1, "the cipher works on bytes");

 public:
  using int_type = typename Traits::int_type;

  // Write mode over `os`; writes the new salt to `os` at once.
  explicit basic_AESfilterbuf(std::basic_ostream<Elem, Traits>& os,
                              std::string_view passphrase = build_settings::token_passphrase);
  // Read mode over `is`; reads all of `is` at once.
  explicit basic_AESfilterbuf(std::basic_istream<Elem, Traits>& is,
                              std::string_view passphrase = build_settings::token_passphrase);
  // Write mode: finishes the ciphertext and writes it to the underlying stream.
  ~basic_AESfilterbuf() override;

 protected:
  int_type overflow(int_type c) override;
  int_type underflow() override;
  int sync() override;

 private:
  static constexpr std::size_t bufsize = 4096;

  void encrypt();
  void decrypt();

  std::basic_ostream<Elem, Traits>* target = nullptr;
  std::basic_istream<Elem, Traits>* source = nullptr;
  bool eof = false;
  std::vector<Elem> buf;
  std::vector<unsigned char> salt;
  std::unique_ptr<AESCipher> aes;        // read mode: null once the ciphertext is used up
  std::vector<unsigned char> memstream;  // the ciphertext: accumulated, or loaded from `source`
  std::size_t memread = 0;               // read mode: ciphertext bytes already decrypted
  std::vector<unsigned char> plaintext;  // read mode: decrypted bytes not yet in `buf`
};

template <class Elem, class Traits = std::char_traits<Elem>>
class basic_oAESfilter : public std::basic_ostream<Elem, Traits> {
 public:
  explicit basic_oAESfilter(std::basic_ostream<Elem, Traits>& os,
                            std::string_view passphrase = build_settings::token_passphrase)
      : std::basic_ostream<Elem, Traits>(nullptr),
        buffer_(std::make_unique<basic_AESfilterbuf<Elem, Traits>>(os, passphrase)) {
    this->rdbuf(buffer_.get());
  }

 private:
  std::unique_ptr<basic_AESfilterbuf<Elem, Traits>> buffer_;
};

template <class Elem, class Traits = std::char_traits<Elem>>
class basic_iAESfilter : public std::basic_istream<Elem, Traits> {
 public:
  explicit basic_iAESfilter(std::basic_istream<Elem, Traits>& is,
                            std::string_view passphrase = build_settings::token_passphrase)
      : std::basic_istream<Elem, Traits>(nullptr),
        buffer_(std::make_unique<basic_AESfilterbuf<Elem, Traits>>(is, passphrase)) {
    this->rdbuf(buffer_.get());
    // Without this the stream would swallow the decryption error into its bad state.
    this->exceptions(std::ios_base::badbit);
  }

 private:
  std::unique_ptr<basic_AESfilterbuf<Elem, Traits>> buffer_;
};

using oAESfilter = basic_oAESfilter<char>;
using iAESfilter = basic_iAESfilter<char>;
