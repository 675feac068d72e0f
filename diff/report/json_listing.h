// The JSON Lines of the list modes (/json): one object per entry that a side's search found.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "diff/cli/param.h"
#include "diff/select/entry.h"
#include "diff/select/side.h"

// One line per entry of `side` (as list_modes.h's HashedEntries gives them), sorted by path:
// {"path":..., "name":..., "type":"file"|"directory", "size":N, "mtime":"...Z"}, then for a file
// with param.hash each kind asked for by its lower-case name ("md5"), with its hexadecimal digest
// or null when it could not be had. "path" is the side's SlashPath, or with /d on that side the
// listname (empty for a directory). Names are JSON strings as json_text.h makes them.
std::vector<std::string> JsonListingLines(const Side& side, const std::vector<Entry>& entries,
                                          const param::paramdata& param);

// The members of one entry after its path: "name", "type", "size", "mtime" and the digests of
// `hash` (of a file), each as `,"key":value`.
std::string JsonEntryMembers(const Entry& entry, std::uint32_t hash);

// The path of `entry` as the JSON and sum outputs name it: the side's SlashPath, or the listname
// when param ignores that side's directory structure.
std::wstring OutputPath(const Side& side, const Entry& entry, const param::paramdata& param);
