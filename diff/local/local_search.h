// The local search: the local side of the command line turned into the list of matching entries.
#pragma once

#include <vector>

#include "diff/cli/param.h"
#include "diff/local/fileentry.h"
#include "diff/local/local_walk.h"

// The whole local search: splits the local target, writes the "target", "recursion",
// "...loading" and "local match" lines to standard error, walks, matches, filters and names the
// entries, and returns them in walk order. Switches param.local.recursion on for a target with a
// wildcard directory. Throws InvalidTargetError (before walking) when the target is a regular
// expression that does not compile. A directory that cannot be read, and an entry whose match
// with a regular expression reaches the bound on its work ("cannot match " + path + ": " +
// reason), are reported with ReportIncomplete; such an entry is left out. Main thread.
std::vector<fileentry> localsearch(param::paramdata& param);
