// Digests of one local file, read through the hashing stream.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "diff/cli/run_context.h"
#include "diff/hash/hash_kind.h"
#include "diff/local/fileentry.h"
#include "platform/disk_directory.h"

// The hash text of `file`: "\n", then for each kind of the mask, in the order MD5, SHA1, SHA256,
// SHA384, SHA512, RIPEMD160, its label, ":", the lower-case hexadecimal digest and "\n". The file
// is opened where file.diskpath says, through `handles` (the directory of the last file stays
// open for the next); an open never waits on a pipe or a device, and anything that is not a
// regular file by then is refused. Tells the run's progress line how far it has read, and writes
// "\ndone.\n" once it has read the whole file. When the file cannot be opened or read to its end,
// reports "cannot read " + file.absolutepath() + ": " + the system's reason
// (Console::ReportIncomplete) and returns nothing: a failure is never a digest. A digest that
// fails (an algorithm missing from the crypto library) reports "cannot hash " + the path, and
// nothing. The run's main thread.
std::optional<std::wstring> FileHash(const fileentry& file, HashFilter::Hash hashtype,
                                     platform::DirectoryHandles& handles, RunContext& run);
