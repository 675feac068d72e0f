// The version line and the usage text of each mode, on standard output.
#pragma once

#include "diff/cli/param.h"

void printusage(param::modetype mode);
