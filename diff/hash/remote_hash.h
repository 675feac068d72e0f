// Digests of one remote file, downloaded straight into the hashing stream: nothing is stored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "diff/cli/run_context.h"
#include "diff/hash/hash_kind.h"
#include "diff/remote/kumulo_file_item.h"
#include "diff/remote/remote_store.h"

// Downloads the file with the identifier `fileid` and the size `filesize` from `store` into a
// hashing stream for the kinds of `hashtype` and returns its hash text: "\n", then for each kind,
// in the order MD5, SHA1, SHA256, SHA384, SHA512, RIPEMD160, its label, ":", the lower-case
// hexadecimal digest and "\n". Up to three attempts, each with a fresh stream: "download..." on
// the run's standard error, progress lines while data arrives, then "\ndone.\n" or "\ndownload
// failed. \n". A download that the service refused for good, or that found the file changed, is
// not attempted again, and one that the service left silent only once more. Returns nothing when
// the last attempt fails too (`last` then says how it ended), or when a digest fails: a failure
// is never a digest. A file of size 0 needs no request.
std::optional<std::wstring> RemoteFileHash(RemoteStore& store, const std::string& fileid,
                                           std::int64_t filesize, HashFilter::Hash hashtype,
                                           RunContext& run, RemoteStore::Fetched& last);

// RemoteFileHash of the remote file `item`. When that gives nothing, the run's output is
// incomplete: reports, with the item's path as the view shows it (Console::ReportIncomplete),
// "remote file changed during the check: PATH" when the service states another size than the
// listing did, "cannot hash PATH: the service answered N" after a final status, else "cannot
// hash PATH", and returns nothing.
std::optional<std::wstring> RemoteItemHash(RemoteStore& store, const KumuloFileItem& item,
                                           HashFilter::Hash hashtype, RunContext& run);
