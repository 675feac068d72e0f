// The items of a folder listing as the service replies it: {"result":{"items":[entry, ...]}}.
#pragma once

#include <stdexcept>
#include <vector>

#include "api/client.h"
#include "diff/remote/kumulo_file_item.h"
#include "diff/remote/remote_paths.h"

// The entries of `reply` when it is a listing: a JSON object whose "result" is an object holding
// an "items" array of objects. Null for anything else (an error page, an empty body, `{}`, an
// error object, a JSON string, "items" that is no array or holds other values): such a reply
// says nothing of the folder, so it must never read as an empty one.
json_array* ListingEntries(jsonitem& reply);

// An entry of a listing that cannot be read: without a usable name (a non-empty string), with a
// "size", "mtime", "ctime" or "birth_time" that is not a non-negative integer (a time also within
// the range of times), or without a "size" (a file: an entry with an "id") or an "mtime". what()
// names the entry by its place in the reply (from 1) and its name when it has one.
class UnusableEntry : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The listing's items in reply order, registered in `paths` (RemotePaths::Register). The entries
// are this walk's own: each is emptied once its item is made, so that the memory of a large
// listing passes from the reply to the items instead of holding both at once. Throws
// UnusableEntry, before registering any item, when an entry cannot be read.
SharedItems ItemsOfListing(json_array& entries, RemotePaths& paths);

// What the text of a reply to a listing request holds.
struct ListingReply {
  enum class Kind {
    listing,        // `items`, registered in the path maps as ItemsOfListing registers them
    not_a_listing,  // what ListingEntries refuses
    cut_short,      // a text that ends inside an object or array
  };
  Kind kind = Kind::not_a_listing;
  SharedItems items;  // null unless a listing
};

// Reads a reply's text, which it consumes (its memory is released once read), into the items of
// the listing it holds, as ItemsOfListing makes them from the library's JSON values of the same
// text. Throws UnusableEntry as ItemsOfListing does.
ListingReply ReadListingReply(std::vector<char> body, RemotePaths& paths);
