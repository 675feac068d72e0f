#include "diff/hash/digest.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <algorithm>
#include <array>
#include <iterator>

namespace {

// Fetching an algorithm is costly, so each is fetched once per process and kept. RIPEMD-160 sits
// in the legacy provider on some OpenSSL 3 builds: when the default providers lack it, the legacy
// provider is loaded (with the default one, which an explicit load would otherwise displace).
EVP_MD* FetchOnce(const char* algorithm) {
  EVP_MD* md = EVP_MD_fetch(nullptr, algorithm, nullptr);
  if (md == nullptr && OSSL_PROVIDER_load(nullptr, "legacy") != nullptr &&
      OSSL_PROVIDER_load(nullptr, "default") != nullptr) {
    md = EVP_MD_fetch(nullptr, algorithm, nullptr);
  }
  return md;
}

const EVP_MD* Algorithm(HashFilter::Hash kind) {
  using HashFilter::kHashKinds;
  static const auto fetched = [] {
    std::array<const EVP_MD*, std::size(kHashKinds)> algorithms{};
    for (std::size_t i = 0; i < algorithms.size(); ++i) {
      algorithms[i] = FetchOnce(kHashKinds[i].algorithm);
    }
    return algorithms;
  }();
  const HashFilter::HashKind* entry = HashFilter::FindHashKind(kind);
  return entry ? fetched[entry - kHashKinds] : nullptr;
}

constexpr char kZeros[64 * 1024] = {};

}  // namespace

void Digest::ContextFree::operator()(evp_md_ctx_st* context) const { EVP_MD_CTX_free(context); }

Digest::Digest(HashFilter::Hash kind) : context_(EVP_MD_CTX_new()) {
  const EVP_MD* md = Algorithm(kind);
  ok_ = context_ && md != nullptr && EVP_DigestInit_ex2(context_.get(), md, nullptr) == 1;
}

Digest::Digest(Digest&&) noexcept = default;
Digest& Digest::operator=(Digest&&) noexcept = default;
Digest::~Digest() = default;

void Digest::Update(const char* data, std::size_t size) {
  if (ok_ && !finished_ && size > 0) ok_ = EVP_DigestUpdate(context_.get(), data, size) == 1;
}

void Digest::UpdateZeros(std::size_t count) {
  while (count > 0) {
    const std::size_t part = std::min(count, sizeof kZeros);
    Update(kZeros, part);
    count -= part;
  }
}

void Digest::Finish() {
  if (!ok_ || finished_) return;
  finished_ = true;
  unsigned char value[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  ok_ = EVP_DigestFinal_ex(context_.get(), value, &length) == 1;
  static constexpr char kDigits[] = "0123456789abcdef";
  for (unsigned int i = 0; ok_ && i < length; ++i) {
    value_ += kDigits[value[i] >> 4];
    value_ += kDigits[value[i] & 15];
  }
}

std::string Digest::Hex() const { return ok_ ? value_ : std::string(); }
