// The local mode: the local search printed as sorted lines, with digests when asked.
#pragma once

#include <string>
#include <vector>

#include "diff/cli/param.h"

// Runs the local search, hashes every file when param.hash is set (writing a
// "counter/total hash check:name" line to standard error before each), and returns the lines
// listname + detail + hashtext, sorted by code point. A file that cannot be read keeps its line
// without digest lines (and is reported, see FileHash). Throws InvalidTargetError when the target
// does not compile.
std::vector<std::wstring> findlocal(param::paramdata& param);

// The local mode routine: writes the lines of findlocal to standard output, one per line, and
// returns 0. Returns 2 when the output is incomplete: a directory or a file could not be read (its
// line is on standard error already) or standard output could not be written ("cannot write
// output: " + the reason). A regular-expression target that does not compile writes "invalid
// regular expression: ..." to standard error, lists nothing and returns 1.
int listLocal(param::paramdata& param);
