// The JSON Lines of the diff mode (/json): one object per name and a summary.
#pragma once

#include <string>
#include <vector>

#include "diff/cli/param.h"
#include "diff/report/diff_report.h"
#include "diff/select/side.h"

// One line per outcome, sorted by path, then a summary line. A name's object:
// {"path":..., "status":"same"|"different"|"local-only"|"remote-only"|"not-compared"|"failed",
//  "type":"file"|"directory", "reasons":[...], "local":{...}, "remote":{...}}: "path" as
// json_listing.h's OutputPath gives it (of the local entry when there is one); "reasons" the tests
// that found the sides different ("size", "time", or the lower-case name of each digest kind
// whose values differ); each side present with its entry's members as JsonEntryMembers writes
// them, with the digests only when the pair's digests were computed (null for one that could not
// be had). A file and a directory of one name are two outcomes, one for each side. The summary:
// {"summary":{"all":N,"same":N,"different":N,"local-only":N,"remote-only":N,"not-compared":N,
// "failed":N},"exit_code":`exit_code`}.
std::vector<std::string> JsonDiffLines(const std::vector<NameOutcome>& outcomes, const Side& local,
                                       const Side& remote, const param::paramdata& param,
                                       int exit_code);
