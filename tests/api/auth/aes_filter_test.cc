#include "api/auth/aes_filter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

std::string Encrypt(const std::string& plaintext, std::string_view passphrase) {
  std::ostringstream file;
  {
    oAESfilter filter(file, passphrase);
    filter << plaintext;
  }
  return file.str();
}

std::string Encrypt(const std::string& plaintext) {
  return Encrypt(plaintext, build_settings::token_passphrase);
}

std::string Decrypt(const std::string& file) {
  std::istringstream source(file);
  iAESfilter filter(source);
  return std::string(std::istreambuf_iterator<char>(filter), std::istreambuf_iterator<char>());
}

// Every byte value, blanks and NULs included, so nothing is lost to text handling.
std::string Pattern(std::size_t size) {
  std::string text(size, '\0');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>((i * 7 + i / 251) % 256);
  return text;
}

std::string Hex(std::string_view bytes) {
  std::string hex;
  char digits[3];
  for (unsigned char byte : bytes) {
    std::snprintf(digits, sizeof digits, "%02x", byte);
    hex += digits;
  }
  return hex;
}

std::string Shell(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char chunk[4096];
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
    output.append(chunk, got);
  EXPECT_EQ(pclose(pipe), 0) << command;
  return output;
}

// Key and IV as the openssl command derives them from a salt: 48 bytes of PBKDF2-HMAC-SHA1.
std::pair<std::string, std::string> OpensslKeyAndIv(std::string_view salt) {
  std::string derived = Shell("openssl kdf -keylen 48 -kdfopt digest:SHA1 -kdfopt hexpass:" +
                              Hex(build_settings::token_passphrase) +
                              " -kdfopt hexsalt:" + Hex(salt) + " -kdfopt iter:1000 PBKDF2");
  std::erase_if(derived, [](char c) { return c == ':' || c == '\n'; });
  EXPECT_EQ(derived.size(), 96u) << derived;
  return {derived.substr(0, 64), derived.substr(64, 32)};
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(AESFilter, FileIsSaltThenWholePaddedBlocks) {
  const struct {
    std::size_t plaintext;
    std::size_t file;
  } cases[] = {{0, 8 + 16}, {3, 8 + 16}, {15, 8 + 16}, {16, 8 + 32}, {4096, 8 + 4112}};
  for (const auto& c : cases)
    EXPECT_EQ(Encrypt(Pattern(c.plaintext)).size(), c.file) << c.plaintext;
}

TEST(AESFilter, SamePlaintextGivesDifferentFiles) {
  const std::string first = Encrypt("abc"), second = Encrypt("abc");
  EXPECT_NE(first.substr(0, 8), second.substr(0, 8));
  EXPECT_NE(first.substr(8), second.substr(8));
}

TEST(AESFilter, RoundTripsAroundTheBufferSize) {
  for (std::size_t size : {0, 1, 16, 4095, 4096, 4097, 8192, 12288, 12301}) {
    const std::string plaintext = Pattern(size);
    EXPECT_EQ(Decrypt(Encrypt(plaintext)), plaintext) << size;
  }
}

TEST(AESFilter, ShortFilesReadAsEmpty) {
  for (const std::string& file :
       {std::string(), std::string(5, 'x'), Encrypt("abc").substr(0, 8)}) {
    std::istringstream source(file);
    iAESfilter filter(source);
    std::string word;
    EXPECT_NO_THROW(filter >> word) << file.size();
    EXPECT_EQ(word, "");
    EXPECT_TRUE(filter.eof());
  }
}

TEST(AESFilter, BadPaddingIsTheDecryptionError) {
  const std::string sixteen = Pattern(16);
  std::string flipped_padding = Encrypt(sixteen);
  // The last plaintext block is all padding (16 x 0x10); flipping the last byte of the block
  // before it turns its final byte into 0x11, which no padding can be.
  flipped_padding[flipped_padding.size() - 17] ^= 0x01;
  for (const std::string& file : {flipped_padding, Encrypt(sixteen).substr(0, 8 + 31)}) {
    std::istringstream source(file);
    iAESfilter filter(source);
    std::string word;
    EXPECT_THROW(filter >> word, AESDecryptError);
  }
}

TEST(AESFilter, AnotherPassphraseFailsWithTheDecryptionError) {
  // Under the wrong key the last block's padding is random: about one file in 256 happens to end
  // in valid padding and reads as garbage instead. Never the plaintext, and hardly ever garbage
  // eight times running.
  const std::string plaintext = "a-token-of-some-length";
  int failed = 0;
  for (int file = 0; file < 8; ++file) {
    try {
      EXPECT_NE(Decrypt(Encrypt(plaintext, "another1")), plaintext);
    } catch (const AESDecryptError&) {
      ++failed;
    }
  }
  EXPECT_GT(failed, 0);
}

TEST(AESFilter, EarlyBlockDamageGarblesWithoutError) {
  const std::string plaintext = Pattern(64);
  std::string file = Encrypt(plaintext);
  file[8] ^= 0x01;  // first ciphertext block: garbles blocks 1 and 2, leaves the padding alone
  std::string read;
  EXPECT_NO_THROW(read = Decrypt(file));
  EXPECT_EQ(read.size(), plaintext.size());
  EXPECT_NE(read.substr(0, 32), plaintext.substr(0, 32));
  EXPECT_EQ(read.substr(32), plaintext.substr(32));
}

// The format is checked by a tool we did not write, in both directions.
TEST(AESFilter, OpensslCommandReadsAndWritesTheFormat) {
  const std::filesystem::path dir = testing::TempDir();
  const std::filesystem::path ciphertext = dir / "aes_filter_ct", plain = dir / "aes_filter_pt";
  const std::string plaintext = "token-" + Pattern(5000);

  const std::string ours = Encrypt(plaintext);
  WriteFile(ciphertext, ours.substr(8));
  auto [key, iv] = OpensslKeyAndIv(ours.substr(0, 8));
  EXPECT_EQ(
      Shell("openssl enc -d -aes-256-cbc -K " + key + " -iv " + iv + " -in " + ciphertext.string()),
      plaintext);

  const std::string salt = "\x01\x23\x45\x67\x89\xab\xcd\xef";
  std::tie(key, iv) = OpensslKeyAndIv(salt);
  WriteFile(plain, plaintext);
  const std::string theirs =
      Shell("openssl enc -e -aes-256-cbc -K " + key + " -iv " + iv + " -in " + plain.string());
  EXPECT_EQ(Decrypt(salt + theirs), plaintext);
  std::filesystem::remove(ciphertext);
  std::filesystem::remove(plain);
}

}  // namespace
