// PENDING MERGE: the local listing is built on its own branch, which brings the real version of
// this header and of listLocal. Until then this declaration and diff/local_list_pending.cc hold
// its place; delete the pending file when that branch is merged.
#pragma once

#include "diff/param.h"

// Lists the local tree described by `param` on standard output; returns the exit code.
int listLocal(param::paramdata& param);
