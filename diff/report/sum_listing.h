// The digest lines of the list modes (/sum), as md5sum, sha256sum and their siblings write them,
// so that those tools can check a tree against them.
#pragma once

#include <string>
#include <vector>

#include "diff/cli/param.h"
#include "diff/select/entry.h"
#include "diff/select/side.h"

// One line per file of `side` (as list_modes.h's HashedEntries gives them; param.hash holds
// exactly one kind), sorted by path: "HEX  PATH", PATH the path of json_listing.h's OutputPath
// as the bytes on disk (a local name's bytes that are not UTF-8 back as they were). A path with a
// backslash, a line feed or a carriage return is written as those tools write it: "\\", "\n",
// "\r" in the path, and a "\" before the line. Directories, and files whose digest could not be
// had, get no line.
std::vector<std::string> SumLines(const Side& side, const std::vector<Entry>& entries,
                                  const param::paramdata& param);
