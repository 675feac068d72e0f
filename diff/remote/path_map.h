// A map between path texts for the path maps of the remote side, which a listing of a large tree
// fills with several entries per item. Every key and value is kept as bytes in shared blocks,
// and one table (view_table.h) holds views of them: an entry costs its bytes and one place in
// that table instead of a node and two strings of their own. Wide texts are kept in a packed form
// of one byte per ASCII character that tells every wide character apart.
//
// Lookups and results are by value, or shared (Shared()); a lookup never adds a key, and a key that
// is missing reads as empty text. Texts are never released one by one: a value replaced by a newer
// one keeps its bytes until clear(). One thread at a time.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "diff/remote/view_table.h"

namespace path_map_detail {

// Wide text as bytes: each character's value in groups of seven bits, low group first, with the
// top bit of every byte but the last set. Different texts give different bytes.
void AppendPacked(std::string& out, const std::wstring& text);
std::wstring UnpackWide(std::string_view bytes);

inline std::string_view Bytes(const std::string& text, std::string&) { return text; }
inline std::string_view Bytes(const std::wstring& text, std::string& scratch) {
  scratch.clear();
  AppendPacked(scratch, text);
  return scratch;
}
inline void FromBytes(std::string_view bytes, std::string& text) { text.assign(bytes); }
inline void FromBytes(std::string_view bytes, std::wstring& text) { text = UnpackWide(bytes); }

// Bytes kept in blocks of 512 bytes (a longer text in one of its own size) until clear(). The
// maps fill after a large reply was released entry by entry (listing_reply.cc), and the freed
// places, a few hundred bytes each between the items' texts, take blocks of this size: blocks of
// 1 MiB could never use them and made such a listing need 50 MB more.
class TextArena {
 public:
  std::string_view Keep(std::string_view bytes);
  void clear();

 private:
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t used_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace path_map_detail

// Key and Value are std::string or std::wstring.
template <class Key, class Value>
class PathMap {
 public:
  // The value under `key`; empty when the key is missing.
  Value Get(const Key& key) const {
    Value value;
    path_map_detail::FromBytes(Find(key), value);
    return value;
  }

  // The same value as a text that the results of further calls share for as long as they find
  // the same value: the items of one folder, looked up one after the other, share its path.
  std::shared_ptr<const Value> Shared(const Key& key) {
    const std::string_view bytes = Find(key);
    // Kept bytes never move or change, so the same place holds the same text.
    if (!shared_ || bytes.data() != shared_bytes_.data() || bytes.size() != shared_bytes_.size()) {
      Value value;
      path_map_detail::FromBytes(bytes, value);
      shared_ = std::make_shared<const Value>(std::move(value));
      shared_bytes_ = bytes;
    }
    return shared_;
  }

  void insert_or_assign(const Key& key, const Value& value) {
    std::string key_scratch, value_scratch;
    const std::string_view value_bytes = KeepValue(path_map_detail::Bytes(value, value_scratch));
    entries_.Assign(path_map_detail::Bytes(key, key_scratch),
                    [this](std::string_view bytes) { return arena_.Keep(bytes); }) = value_bytes;
  }

  std::size_t count(const Key& key) const {
    std::string scratch;
    return entries_.Find(path_map_detail::Bytes(key, scratch)) ? 1 : 0;
  }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.size() == 0; }
  void reserve(std::size_t count) { entries_.reserve(count); }
  void clear() {
    entries_.clear();
    arena_.clear();
    last_value_ = shared_bytes_ = {};
    shared_.reset();
  }

 private:
  // The bytes of the value under `key`; empty when the key is missing.
  std::string_view Find(const Key& key) const {
    std::string scratch;
    const std::string_view* found = entries_.Find(path_map_detail::Bytes(key, scratch));
    return found ? *found : std::string_view();
  }

  // A value assigned under several keys in a row (a folder's path with and without its trailing
  // separator) is kept once.
  std::string_view KeepValue(std::string_view bytes) {
    if (bytes != last_value_) last_value_ = arena_.Keep(bytes);
    return last_value_;
  }

  ViewTable entries_;
  path_map_detail::TextArena arena_;
  std::string_view last_value_;          // the value kept last
  std::string_view shared_bytes_;        // the value that shared_ holds
  std::shared_ptr<const Value> shared_;  // the text that Shared() handed out last
};
