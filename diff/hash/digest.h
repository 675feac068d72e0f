// One running message digest (MD5, SHA-1, SHA-2, RIPEMD-160) over bytes fed to it in order.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "diff/hash/hash_kind.h"

struct evp_md_ctx_st;

// A digest of one kind. ok() is false when the algorithm is not available or a step failed; Hex()
// is then empty, so a failure is never mistaken for a digest. One thread at a time; may move
// between threads.
class Digest {
 public:
  explicit Digest(HashFilter::Hash kind);
  Digest(Digest&&) noexcept;
  Digest& operator=(Digest&&) noexcept;
  ~Digest();

  bool ok() const { return ok_; }
  void Update(const char* data, std::size_t size);
  // `count` zero bytes, as if they had been written.
  void UpdateZeros(std::size_t count);
  // Ends the digest; Update after Finish is ignored.
  void Finish();
  // The finished digest as lower-case hexadecimal text; empty before Finish or after a failure.
  std::string Hex() const;

 private:
  struct ContextFree {
    void operator()(evp_md_ctx_st* context) const;
  };
  std::unique_ptr<evp_md_ctx_st, ContextFree> context_;
  bool ok_ = false;
  bool finished_ = false;
  std::string value_;
};
