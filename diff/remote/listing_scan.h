// A reader of listing replies that makes no JSON values: it finds the entries of a reply and reads
// each entry's members where they lie in the reply's text, so that a listing of hundreds of
// thousands of entries costs its items and not a tree of values besides.
//
// It reads only texts that the library's JSON reader reads the same way: well-formed JSON (RFC
// 8259) shaped as a listing, {"result":{"items":[{...}, ...]}}, in which no key holds a backslash
// and neither "result", "items" nor a member of an entry that an item reads (kEntryKeys) occurs
// twice in its object. Every other text is declined, and the caller reads it with the library's
// reader, which also knows what a reply that is not a listing, or one cut short, looks like.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "diff/remote/listing_entry.h"

// One entry read in place: its strings and numbers are views of the text, decoded when asked for.
class ScannedEntry : public ListingEntry {
 public:
  // Reads the entry (an object) that begins at `at` in `text`, which must outlive the reading of
  // its members. False when the entry is declined (see above); the entry's members are then
  // undefined. On success `at` is the place after the entry.
  bool Read(std::string_view text, std::size_t& at);

  int Type(EntryMember member) const override { return Value(member).type; }
  std::wstring Text(EntryMember member) const override;
  std::string Utf8(EntryMember member) const override;
  std::int64_t Integer(EntryMember member) const override;
  double Number(EntryMember member) const override;

  // A member's value as it lies in the text: a string's bytes between its quotes (`escaped` when
  // they hold a backslash) or a number's text, and the value of a number written as a whole
  // number of up to 15 digits, which every item reads several times (-1 for any other number).
  struct Member {
    int type = 0;
    bool escaped = false;
    std::string_view text;
    std::int64_t natural = -1;
  };

 private:
  const Member& Value(EntryMember member) const { return members_[static_cast<int>(member)]; }

  Member members_[kEntryMembers];
};

// What takes each entry that the scan reads; the entry is valid during the call.
using EachEntry = std::function<void(const ScannedEntry&)>;

// Reads the entries of the "items" array of `text` in reply order and hands each on as it is
// read. False when the text is declined, which may be found after some entries were handed on.
bool ScanListingEntries(std::string_view text, const EachEntry& each);
