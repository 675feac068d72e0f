// The note for a target that names a directory without the trailing separator: such a target
// matches the directory's own name, never what it holds, which is seldom what was meant.
#pragma once

#include <string>

#include "diff/cli/param.h"
#include "diff/report/console.h"
#include "diff/select/target.h"

// Whether the side's target, as `split` took it apart, names one path whole: not a regular
// expression, a wildcard pattern, a prefix ending with a separator, or nothing. Only such a
// target can name a directory without meaning what it holds.
bool NamesOnePath(const param::search_param& side, const TargetSplit& split);

// Writes "note: TARGET is a directory; end it with / to list what it holds" on standard error,
// with the target as typed. Not chatter: a quiet run shows it too.
void WriteDirectoryHint(const param::search_param& side, Console& console);
