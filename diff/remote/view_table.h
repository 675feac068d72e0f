// A hash table from byte views to byte views, the one table behind each path map. It is one array
// of places (open addressing, linear probing): an entry costs no allocation of its own, a lookup
// mostly touches one place in memory, and the table is released at once. The bytes that the
// views show belong to the caller and must outlive the table. One thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class ViewTable {
 public:
  // The value under `key`; nullptr when the key is missing. Adds nothing.
  const std::string_view* Find(std::string_view key) const {
    if (places_.empty()) return nullptr;
    const Place* place = Locate(key, Hash(key));
    return place->hash == 0 ? nullptr : &place->value;
  }

  // The value under `key`, to be assigned. A missing key is added with an empty value, as the
  // view that `keep(key)` returns (the same bytes, kept by the caller).
  template <class Keep>
  std::string_view& Assign(std::string_view key, Keep&& keep) {
    if ((size_ + 1) * 10 > places_.size() * kMostFilledOfTen) Rehash(2 * size_ + 16);
    const std::uint64_t hash = Hash(key);
    Place* place = Locate(key, hash);
    if (place->hash == 0) {
      *place = {hash, keep(key), {}};
      ++size_;
    }
    return place->value;
  }

  std::size_t size() const { return size_; }
  // Makes room for `count` entries in all, so that a table filled at once is laid out once.
  void reserve(std::size_t count) {
    if (count * 10 > places_.size() * kMostFilledOfTen) Rehash(count);
  }
  void clear() {
    places_.clear();
    size_ = 0;
  }

 private:
  struct Place {
    std::uint64_t hash = 0;  // 0: an empty place
    std::string_view key;
    std::string_view value;
  };

  // At most seven places in ten are taken, which keeps the runs of taken places short.
  static constexpr std::size_t kMostFilledOfTen = 7;

  static std::uint64_t Hash(std::string_view key);
  // The place of `key`, or the empty place where it would go, in a table that has places (and is
  // never full).
  const Place* Locate(std::string_view key, std::uint64_t hash) const;
  Place* Locate(std::string_view key, std::uint64_t hash) {
    return const_cast<Place*>(static_cast<const ViewTable*>(this)->Locate(key, hash));
  }
  // Lays the entries out again in room for `count` entries.
  void Rehash(std::size_t count);

  std::vector<Place> places_;
  std::size_t size_ = 0;
};
