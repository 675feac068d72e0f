// One entry of a folder listing reply, as a reader of the reply found it: the members that a
// listing item reads, whichever reader (the library's JSON values or the listing scanner) read
// them. Both readers give every member the same kind and value, so the checks and the items made
// from an entry do not depend on the reader.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "api/client.h"

// The members that an item reads, in the order of kEntryKeys.
enum class EntryMember { name, path, id, mount_point, size, mtime, ctime, birth_time };
inline constexpr int kEntryMembers = 8;
// The key of each member in the reply.
inline constexpr std::string_view kEntryKeys[kEntryMembers] = {
    "name", "path", "id", "mount_point", "size", "mtime", "ctime", "birth_time"};

// Read-only; valid as long as the reply it was read from.
class ListingEntry {
 public:
  virtual ~ListingEntry() = default;
  // The member's kind, coded as jsonitem::type: 0 absent, null or not recognised; 1 a string;
  // 2 a number; 3 true or false; 4 an object or an array.
  virtual int Type(EntryMember member) const = 0;
  // A string's decoded text (as json_string::GetString); empty for every other kind.
  virtual std::wstring Text(EntryMember member) const = 0;
  // The same text as UTF-8, each ill-formed part as U+FFFD.
  virtual std::string Utf8(EntryMember member) const { return WideChartoUTF8(Text(member)); }
  // A number's integer and value (as json_number::GetInteger and GetDouble); 0 otherwise.
  virtual std::int64_t Integer(EntryMember member) const = 0;
  virtual double Number(EntryMember member) const = 0;
};

// An entry as the library's JSON values hold it; `object` outlives it.
class JsonListingEntry : public ListingEntry {
 public:
  explicit JsonListingEntry(const json_object& object) : object_(object) {}

  int Type(EntryMember member) const override { return Member(member).type; }
  std::wstring Text(EntryMember member) const override { return Member(member).GetString(); }
  std::int64_t Integer(EntryMember member) const override { return Member(member).GetInteger(); }
  double Number(EntryMember member) const override { return Member(member).GetDouble(); }

 private:
  const jsonitem& Member(EntryMember member) const {
    return *object_[std::string(kEntryKeys[static_cast<int>(member)])];
  }

  const json_object& object_;
};
