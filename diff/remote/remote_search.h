// The remote search: the remote side of the command line turned into the list of matching items.
#pragma once

#include <vector>

#include "api/client.h"
#include "diff/cli/param.h"
#include "diff/remote/kumulo_file_item.h"
#include "diff/remote/kumulo_server.h"

// Splits the remote target into a base folder and a pattern (a target or base typed with "/" is
// read with "/" as separator; a base is read from the view's root, so "docs\" is "\docs\"),
// writes the "target", "recursion" and "...loading" lines to standard error, lists the base
// (deeply with param.remote.recursion or a wildcard directory) and returns the items whose path
// relative to the base matches the pattern and passes the size and date filters, in listing
// order. Each carries its listname (the relative path, a folder's ending with "\"; with
// param.remote.ignoredir a file's own name and nothing for a folder) and, with param.verbose,
// its size and time lines as detail. Ends with "remote match <count>" on standard error.
// param is not changed.
//
// Throws InvalidTargetError, before anything is requested, when the target is a regular
// expression that does not compile, and RemoteSearchError when a listing failed for good or the
// base folder does not exist: the search never passes an incomplete tree off as a result. An
// item whose match with a regular expression reaches the bound on its work is left out and
// reported with ReportIncomplete ("cannot match " + its path + ": " + reason). Main thread.
std::vector<KumuloFileItem> remotesearch(KumuloAPI& API, param::paramdata& param);
