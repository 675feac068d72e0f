// The version line and the usage text of each mode, on standard output.
#pragma once

#include "diff/cli/param.h"
#include "diff/report/console.h"

// The version line, then the usage of `mode` (of every mode for param::none).
void printusage(param::modetype mode, Console& console);
