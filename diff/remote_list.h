// The list mode: the remote search printed as sorted lines.
#pragma once

#include <string>
#include <vector>

#include "api/client.h"
#include "diff/param.h"

// Runs the remote search and returns the lines listname + detail, sorted by code point. Throws
// what remotesearch throws.
std::vector<std::wstring> findremote(KumuloAPI& API, param::paramdata& param);

// The list mode routine: writes the lines of findremote to standard output, one per line, and
// returns 0. When the search fails it lists nothing, writes the reason to standard error and
// returns 2; a regular-expression target that does not compile writes "invalid regular
// expression: ..." to standard error and returns 1.
int listKumulo(KumuloAPI& API, param::paramdata& param);
