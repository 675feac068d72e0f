// The local search: the local side of the command line turned into the list of matching entries.
#pragma once

#include <queue>
#include <string>
#include <vector>

#include "diff/fileentry.h"
#include "diff/param.h"

// The whole local search: splits the local target, writes the "target", "recursion",
// "...loading" and "local match" lines to standard error, walks, matches, filters and names the
// entries, and returns them in walk order. Switches param.local.recursion on for a target with a
// wildcard directory. Throws InvalidTargetError (before walking) when the target is a regular
// expression that does not compile. Main thread.
std::vector<fileentry> localsearch(param::paramdata& param);

// Every entry that matches `pattern` in `basepath` and, with param.local.recursion, in every
// directory below it: in queue order of the directories, each in the file system's order.
// `basepath` is a plain prefix (it must end with a backslash to name a directory; empty is the
// current directory). A directory that cannot be read contributes nothing.
std::vector<fileentry> SearchSrcfiles(std::wstring basepath, std::wstring pattern,
                                      param::paramdata& param);

// Appends the relative paths (each ending with a backslash) of every directory below
// root + relativepath: each directory's subdirectories together, then their subtrees in the same
// order. Links are followed, but a directory already on the path being walked is not entered
// again, so a link loop ends.
void descendpath(std::wstring root, std::wstring relativepath, std::queue<std::wstring>& pathlist);
