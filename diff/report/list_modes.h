// The two list modes: the local tree ("local") and the remote tree ("list") printed as sorted
// lines, each entry's name, verbose detail and, when asked, digests.
#pragma once

#include <string>
#include <vector>

#include "diff/cli/param.h"
#include "diff/cli/run_context.h"
#include "diff/remote/remote_store.h"
#include "diff/select/side.h"

// The entries of `side`'s search, in search order. With param.hash, every file is hashed in
// search order, after a "<n>/<count> hash check:<name>" line on standard error (chatter), into
// its hashtext; a file whose digests cannot be had keeps an empty hashtext (the reason makes the
// output incomplete).
std::vector<Entry> HashedEntries(Side& side, param::paramdata& param, Console& console);

// The lines of HashedEntries: each entry's listname + detail + hash text, sorted by code point.
std::vector<std::wstring> ListLines(Side& side, param::paramdata& param, Console& console);

// The local mode: prints ListLines of the local side, or with param.json its JSON Lines
// (json_listing.h), or with param.sum its digest lines (sum_listing.h), as PrintModeLines does
// (mode_lines.h). Returns 0, 1 or 2 as PrintModeLines does.
int listLocal(RunContext& run, param::paramdata& param);
// The list mode: the same for the remote side of `store`.
int listKumulo(RunContext& run, RemoteStore& store, param::paramdata& param);
