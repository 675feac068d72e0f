// The diff mode: the local tree and the remote tree compared name by name.
#pragma once

#include "diff/cli/param.h"
#include "diff/cli/run_context.h"
#include "diff/remote/remote_store.h"

// Runs the local search, then the remote search (of `store`), pairs the entries by the name that
// each side lists them by (a file and a folder of one name are no pair: each is listed as found
// on its side only), compares every pair (pair_comparison.h), and writes to standard output any
// verbose blocks, then the summary and the sorted lines (diff_report.h). Returns 0 when the trees
// are the same, 10 when a name is found only locally, else 11 when one is found only remotely,
// else 12 when a pair differs.
//
// Returns 2 when the comparison is incomplete, whatever it found: the remote search could not be
// made (its reason on standard error; no report, since no name could be called one-sided), or a
// directory, a file or a download could not be read, an entry could not be matched, a name that
// a side keeping its directory tree has more than once was paired (marked "(<>)", "cannot compare
// NAME: ..."), or standard output could not be written (the report is written, the reasons are on
// standard error). A regular-expression target that does not compile writes "invalid regular
// expression: ..." to standard error before anything is searched and returns 1.
int diffKumulo(RunContext& run, RemoteStore& store, param::paramdata& param);
