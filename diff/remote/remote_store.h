// The remote side as KumuloDiff sees it: folder listings and the content of files. The walk, the
// searches and the digests use it; KumuloStore is the service, and tests use one in memory.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "api/client.h"

// One thread at a time. Every call is one attempt: what to try again, and when, is the caller's.
class RemoteStore {
 public:
  // How one attempt at a folder's listing ended.
  struct Listing {
    enum class Outcome {
      replied,  // a reply body arrived, parsed into `reply` (it may still not be a listing)
      again,    // no usable reply, but another attempt may get one: the connection failed, the
                // reply was cut short, or the status was 408, 429 or 5xx
      silent,   // the service sent nothing for the receive time-out, also when asked once more
      refused,  // a final status, in `status`: a 401, 403, 404, 410, a redirection, ...
    };
    Outcome outcome = Outcome::again;
    std::shared_ptr<jsonitem> reply;
    int status = 0;
  };

  // How one download ended.
  enum class Download {
    complete,   // every byte of the file went to the sink
    refused,    // a final status for the file, in `status`
    changed,    // the service states another size than the one asked for: the file changed
    timed_out,  // no byte for the receive time-out, or slower than a file of its size may be
    failed,     // anything else: wrong replies, no connection, a sink that failed
  };
  struct Fetched {
    Download outcome = Download::failed;
    int status = 0;
  };

  // Progress of a download: the bytes that have reached the sink, on the caller's thread.
  using Progress = std::function<void(std::int64_t)>;

  virtual ~RemoteStore() = default;

  // The children of the folder at the encoded path `path`, or with `deep` its whole subtree (the
  // reply lists each folder before its content, or in any order).
  virtual Listing List(const std::string& path, bool deep) = 0;
  // Whether the service still accepts the access token (after a 401).
  virtual bool TokenAccepted() = 0;
  // Writes the `size` bytes of the file `file_id` into `sink`, which can seek: a part may be
  // written before the parts ahead of it. `progress` may be empty.
  virtual Fetched Fetch(const std::string& file_id, std::int64_t size, std::ostream& sink,
                        const Progress& progress) = 0;
};
