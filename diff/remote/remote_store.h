// The remote side as KumuloDiff sees it: folder listings and the content of files. The walk, the
// searches and the digests use it; KumuloStore is the service, and tests use one in memory.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/client.h"

// One thread at a time. Every listing and every download is one attempt: what to try again, and
// when, is the caller's.
class RemoteStore {
 public:
  // How one attempt at a folder's listing ended.
  struct Listing {
    enum class Outcome {
      replied,  // a reply body arrived, in `body`: the walk reads it (it may still not be a
                // listing, or its text may be cut short)
      again,    // no usable reply, but another attempt may get one: the connection failed, the
                // reply was cut short, or the status was 408, 429 or 5xx
      silent,   // the service sent nothing for the receive time-out, also when asked once more
      refused,  // a final status, in `status`: a 401, 403, 404, 410, a redirection, ...
    };
    Outcome outcome = Outcome::again;
    std::vector<char> body;
    int status = 0;
  };

  virtual ~RemoteStore() = default;

  // The children of the folder at the encoded path `path`, or with `deep` its whole subtree (the
  // reply lists each folder before its content, or in any order).
  virtual Listing List(const std::string& path, bool deep) = 0;
  // Whether the service still accepts the access token (after a 401).
  virtual bool TokenAccepted() = 0;
  // Queues the download of the `size` bytes of the file `file_id` into `sink`, which takes them
  // in file order on a thread of the store's; returns its ticket. Downloads run several at a time.
  virtual std::uint64_t Queue(const std::string& file_id, std::int64_t size,
                              DownloadSink& sink) = 0;
  // The next event of the queued downloads: one ended (its last), or its sink took bytes. Nothing
  // when none came within `wait`.
  virtual std::optional<DownloadEvent> Next(std::chrono::milliseconds wait) = 0;
  // Ends the download `ticket` without an event; its sink is not written to once this returns.
  virtual void Cancel(std::uint64_t ticket) = 0;
};
