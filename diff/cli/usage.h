// What the program says of itself on standard output: the version line and the usage text of
// each mode, the help page, and the version.
#pragma once

#include "diff/cli/param.h"
#include "diff/report/console.h"

// The version line, then the usage of `mode` (of every mode for param::none).
void printusage(param::modetype mode, Console& console);

// The help page: every mode, switch and value grammar, the marks, the exit codes, examples. The
// same text as the manual page (both are made from diff/doc/help_page.txt).
void PrintHelpPage(Console& console);

// "kumulodiff VERSION".
void PrintVersion(Console& console);
