// The mode dispatch of a run whose API object is prepared.
#pragma once

#include "api/client.h"
#include "diff/cli/param.h"

// Runs the routine of param.mode on the calling thread and returns its exit code; 1 for a mode
// that the command line cannot produce.
int mainproc(KumuloAPI& API, param::paramdata& param);
