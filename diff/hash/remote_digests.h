// Digests of remote files, downloaded several at a time straight into hashing streams: nothing is
// stored. The files are known ahead in the order their digests are asked for; downloads run
// ahead of the one asked for, and each digest is handed out in that order, with its lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "diff/cli/run_context.h"
#include "diff/hash/digest_sink.h"
#include "diff/hash/hash_kind.h"
#include "diff/remote/kumulo_file_item.h"
#include "diff/remote/remote_store.h"

// The run's main thread; `store`, `run` and the planned items outlive the object.
//
// What a file's digest shows on the run's standard error, once it is asked for: for each attempt
// "download...", then "\ndone.\n" or "\ndownload failed. \n"; while its bytes arrive, their count
// goes to the run's progress line. Up to three attempts, each into a fresh stream; a file that the
// service refused for good, or that changed, is not attempted again, and one that the service left
// silent only once more. A file of size 0 needs no request.
class RemoteDigests {
 public:
  // Plans the digests of the kinds `kinds` of `files`, in the order they will be asked for; at
  // most `ahead` files beyond the one asked for are downloaded at once.
  RemoteDigests(RemoteStore& store, RunContext& run, HashFilter::Hash kinds,
                std::vector<const KumuloFileItem*> files, std::size_t ahead);
  // Cancels the downloads still in flight.
  ~RemoteDigests();
  RemoteDigests(const RemoteDigests&) = delete;
  RemoteDigests& operator=(const RemoteDigests&) = delete;

  // Whether `item` is the next planned file.
  bool IsNext(const KumuloFileItem& item) const;
  // The hash text of the next planned file: "\n", then for each kind, in the order MD5, SHA1,
  // SHA256, SHA384, SHA512, RIPEMD160, its label, ":", the lower-case hexadecimal digest and
  // "\n". When it cannot be had, the run's output is incomplete: reports, with the item's path as
  // the view shows it (Console::ReportIncomplete), "remote file changed during the check: PATH"
  // when the service stated another size than the listing did, "cannot hash PATH: the service
  // answered N" after a final status, else "cannot hash PATH", and returns nothing. A failure is
  // never a digest.
  std::optional<std::wstring> TakeNext();

 private:
  // A line of an attempt, kept until its file is asked for.
  struct Line {
    enum class Kind { chatter, failure } kind;
    std::string text;
  };
  // One planned file and its current attempt.
  struct Planned {
    const KumuloFileItem* item = nullptr;
    std::unique_ptr<DigestSink> sink;  // of the attempt in flight
    int attempts = 0;
    int silent = 0;                    // attempts that timed out
    std::vector<Line> shown;           // lines of attempts that ended before the file was asked for
    std::optional<DownloadEvent> end;  // of its last attempt, once no other follows
    std::optional<std::wstring> text;  // the hash text, once the file was taken whole
  };

  void QueueAhead();
  void Start(std::size_t index);
  void Pump(std::chrono::milliseconds wait);
  void Ended(std::size_t index, const DownloadEvent& event);
  void Show(Planned& file, Line line, bool current);
  void Write(const Line& line);
  std::optional<std::wstring> Outcome(const Planned& file);

  RemoteStore& store_;
  RunContext& run_;
  const HashFilter::Hash kinds_;
  const std::size_t ahead_;
  std::vector<Planned> files_;
  std::size_t next_ = 0;                            // the file that TakeNext hands out next
  std::size_t queued_ = 0;                          // the files up to it have been queued
  std::map<std::uint64_t, std::size_t> in_flight_;  // ticket -> file
};
