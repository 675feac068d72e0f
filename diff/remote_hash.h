// Digests of one remote file, downloaded straight into the hashing stream: nothing is stored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "api/client.h"
#include "diff/hash_kind.h"
#include "diff/kumulo_file_item.h"

// Downloads the file with the identifier `fileid` and the size `filesize` into a hashing stream
// for the kinds of `hashtype` and returns its hash text: "\n", then for each kind, in the order
// MD5, SHA1, SHA256, SHA384, SHA512, RIPEMD160, its label, ":", the lower-case hexadecimal digest
// and "\n". Up to three attempts, each with a fresh stream: "download..." on standard error,
// progress lines while data arrives, then "\ndone.\n" or "\ndownload failed. \n". Returns nothing
// when the third attempt fails too, or when a digest fails: a failure is never a digest. A file
// of size 0 needs no request. Main thread.
std::optional<std::wstring> RemoteFileHash(KumuloAPI& API, std::string fileid,
                                           std::int64_t filesize, HashFilter::Hash hashtype);

// RemoteFileHash of the remote file `item`. When that gives nothing, the run's output is
// incomplete: reports "cannot hash " + the item's path as the view shows it (ReportIncomplete)
// and returns nothing. Main thread.
std::optional<std::wstring> RemoteItemHash(KumuloAPI& API, const KumuloFileItem& item,
                                           HashFilter::Hash hashtype);
