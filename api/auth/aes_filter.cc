/*
 * Encrypts or decrypts between a 4096-character buffer and an underlying stream, with the whole
 * ciphertext held in memory. When writing, a full buffer, a flush and the destructor pass the
 * pending characters through encrypt(), and the destructor's call also completes the message. When
 * reading, the constructor loads the input and underflow() has decrypt() refill the buffer each
 * time it runs empty. Either `target` or `source` is set, never both. `eof` asks encrypt() to
 * finish when writing, and says that no plaintext is left to fetch when reading.
 */
#include "api/auth/aes_filter.h"

#include <algorithm>

namespace {

const unsigned char* Bytes(const char* text) {
  return reinterpret_cast<const unsigned char*>(text);
}

}  // namespace

template <class Elem, class Traits>
basic_AESfilterbuf<Elem, Traits>::basic_AESfilterbuf(std::basic_ostream<Elem, Traits>& os,
                                                     std::string_view passphrase)
    : target(&os), buf(bufsize), salt(NewSalt()) {
  this->setp(buf.data(), buf.data() + buf.size());
  aes = std::make_unique<AESCipher>(AESCipher::Direction::encrypt, passphrase, salt);
  target->write(reinterpret_cast<const Elem*>(salt.data()), salt.size());
}

template <class Elem, class Traits>
basic_AESfilterbuf<Elem, Traits>::basic_AESfilterbuf(std::basic_istream<Elem, Traits>& is,
                                                     std::string_view passphrase)
    : source(&is), buf(bufsize), salt(8) {
  // An empty get area makes the first read call underflow(), so nothing is decrypted before it is
  // asked for.
  this->setg(buf.data(), buf.data(), buf.data());
  source->read(reinterpret_cast<Elem*>(salt.data()), salt.size());
  salt.resize(static_cast<std::size_t>(source->gcount()));
  if (salt.size() < 8) {
    // `aes` stays null on this path; with `eof` set, underflow() returns before it would call
    // decrypt().
    eof = true;
    return;
  }
  aes = std::make_unique<AESCipher>(AESCipher::Direction::decrypt, passphrase, salt);
  std::vector<Elem> chunk(bufsize);
  for (;;) {
    source->read(chunk.data(), chunk.size());
    const auto got = static_cast<std::size_t>(source->gcount());
    memstream.insert(memstream.end(), Bytes(chunk.data()), Bytes(chunk.data()) + got);
    if (got < chunk.size()) break;
  }
}

template <class Elem, class Traits>
basic_AESfilterbuf<Elem, Traits>::~basic_AESfilterbuf() {
  // Only write mode has something to finish. The target stream must still exist at this point,
  // since it receives the ciphertext only now.
  if (!target) return;
  // Must come before encrypt(), which calls Finish and writes to the target only when this is set.
  eof = true;
  try {
    encrypt();
  } catch (...) {
    // A destructor must not throw; the file is then left holding the salt alone, which reads
    // back as no token.
  }
}

template <class Elem, class Traits>
typename basic_AESfilterbuf<Elem, Traits>::int_type basic_AESfilterbuf<Elem, Traits>::overflow(
    int_type c) {
  // Empties the buffer and resets the put area, which makes room for `c`.
  encrypt();
  if (Traits::eq_int_type(c, Traits::eof())) return Traits::eof();
  *this->pptr() = Traits::to_char_type(c);
  this->pbump(1);
  return c;
}

template <class Elem, class Traits>
int basic_AESfilterbuf<Elem, Traits>::sync() {
  // A flush moves pending characters into the ciphertext in memory; the target receives nothing
  // yet, and a partial block stays inside the cipher.
  if (target) encrypt();
  return 0;
}

template <class Elem, class Traits>
void basic_AESfilterbuf<Elem, Traits>::encrypt() {
  aes->Update(Bytes(this->pbase()), static_cast<std::size_t>(this->pptr() - this->pbase()),
              memstream);
  if (eof) {
    aes->Finish(memstream);
    target->write(reinterpret_cast<const Elem*>(memstream.data()), memstream.size());
  }
  this->setp(buf.data(), buf.data() + buf.size());
}

template <class Elem, class Traits>
typename basic_AESfilterbuf<Elem, Traits>::int_type basic_AESfilterbuf<Elem, Traits>::underflow() {
  if (this->gptr() < this->egptr()) return Traits::to_int_type(*this->gptr());
  if (eof) return Traits::eof();
  decrypt();
  if (this->gptr() < this->egptr()) return Traits::to_int_type(*this->gptr());
  return Traits::eof();
}

template <class Elem, class Traits>
void basic_AESfilterbuf<Elem, Traits>::decrypt() {
  // One pass may not fill the buffer: the first 4096 ciphertext bytes yield 4080 of plaintext,
  // because the cipher holds the last block back. The loop goes on until 4096 bytes are ready or
  // the cipher has been finished and released.
  while (plaintext.size() < bufsize && aes) {
    if (memread < memstream.size()) {
      const std::size_t size = std::min(bufsize, memstream.size() - memread);
      aes->Update(memstream.data() + memread, size, plaintext);
      memread += size;
    } else {
      // Released first, so that a padding error ends the stream instead of repeating.
      const std::unique_ptr<AESCipher> last = std::move(aes);
      // A salt with no ciphertext at all is an empty token, not a damaged one.
      if (!memstream.empty()) last->Finish(plaintext);
    }
  }
  // What exceeds one buffer stays in `plaintext` for the next call.
  const std::size_t size = std::min(bufsize, plaintext.size());
  std::copy_n(plaintext.begin(), size, reinterpret_cast<unsigned char*>(buf.data()));
  plaintext.erase(plaintext.begin(), plaintext.begin() + static_cast<std::ptrdiff_t>(size));
  this->setg(buf.data(), buf.data(), buf.data() + size);
  // A short buffer means the cipher is used up. A plaintext of exactly 4096 bytes fills the buffer
  // and leaves `eof` unset; the next call then finishes the cipher, delivers 0 bytes and sets it.
  if (size < bufsize) eof = true;
}

template class basic_AESfilterbuf<char>;
