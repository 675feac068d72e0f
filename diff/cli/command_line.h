// Reading KumuloDiff's command line into the parameter block.
#pragma once

#include <optional>

#include "diff/cli/param.h"
#include "diff/report/console.h"

// Reads the mode word, the targets and the switches of argv[1..argc-1] into `param`, echoing every
// recognised switch and then the mode on the console's standard error (the usage goes to its
// standard output). Returns the exit code when the command
// line itself ends the run (usage: 1, help: 0, illegal argument: 1); returns nothing when the run
// goes on. /maxthread reaches the library's download worker limit at once.
std::optional<int> ParseCommandLine(int argc, wchar_t** argv, param::paramdata& param,
                                    Console& console);
