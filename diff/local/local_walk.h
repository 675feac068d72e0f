// The walk of the local search: a base directory and, when asked, every directory below it.
#pragma once

#include <string>
#include <vector>

#include "diff/local/fileentry.h"
#include "diff/report/console.h"

// Every entry that matches the wildcard `pattern` (letter case ignored) in `basepath` and, with
// `recursion`, in every directory below it, with name, isdir, size, mtime,
// relativepath, absolutepath and diskpath filled in. Order: the base's entries, then those of
// each directory in the order the walk reaches them (each directory's subdirectories together,
// then their subtrees in the same order), each directory's in the file system's order.
// `basepath` is a plain prefix: it must end with a backslash to name a directory (empty: the
// working directory), and what follows its last backslash begins every name looked for in the
// base. Links are followed, but a directory already on the path being walked is not entered
// again. The walk keeps no path and no stack frame per level, so no depth is too deep. A
// directory that cannot be read writes "cannot read directory " + its path + ": " + the reason
// to standard error (Console::ReportIncomplete) and gives what could be read of it.
std::vector<fileentry> SearchSrcfiles(std::wstring basepath, std::wstring pattern, bool recursion,
                                      Console& console);
