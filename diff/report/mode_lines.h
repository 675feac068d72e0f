// How a mode that prints lines ends, whatever its searches met.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "diff/report/console.h"

// Runs `make_lines` and writes what it returns with Console::FinishListing: returns 0, or 2 when
// anything was reported with Console::ReportIncomplete meanwhile. A target that does not compile
// (InvalidTargetError) writes its line to standard error, prints nothing and returns 1. A remote
// search that could not be made (RemoteSearchError) writes its reason as incomplete output and
// prints nothing: 2.
// The lines are wide text (written as UTF-8) or bytes (written as they are).
template <class Line>
int PrintModeLines(Console& console, const std::function<std::vector<Line>()>& make_lines);
