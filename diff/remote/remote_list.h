// The list mode: the remote search printed as sorted lines.
#pragma once

#include <string>
#include <vector>

#include "api/client.h"
#include "diff/cli/param.h"

// Runs the remote search, downloads and hashes every file when param.hash is set (writing a
// "counter/total hash check:name" line to standard error before each), and returns the lines
// listname + detail + hashtext, sorted by code point. A file whose digests cannot be had keeps
// its line without them and is reported with ReportIncomplete ("cannot hash " + its path).
// Throws what remotesearch throws.
std::vector<std::wstring> findremote(KumuloAPI& API, param::paramdata& param);

// The list mode routine: writes the lines of findremote to standard output, one per line, and
// returns 0. Returns 2 when the output is incomplete: the search could not be made (it lists
// nothing then), an item could not be matched, a file could not be hashed, or standard output
// could not be written; each with its line on standard error. A regular-expression target that does
// not compile writes "invalid regular expression: ..." to standard error and returns 1.
int listKumulo(KumuloAPI& API, param::paramdata& param);
