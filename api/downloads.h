// Downloads of many files at once over one budget of connections: what a program hands the
// library for each file, and what it hears back.
#pragma once

#include <cstddef>
#include <cstdint>

#include "api/export.h"

// Why a download failed.
enum class DownloadFailure {
  none,       // it did not: the whole file was taken
  refused,    // the service gave a final status for the file (its status is reported with it)
  changed,    // the service states another size than the one asked for: the file changed
  timed_out,  // no byte arrived for the time-out, or the file came too slowly
  other,      // anything else: an invalid id or size, wrong replies, no connection, the sink
};

// Receives the bytes of one file in file order.
class KUMULO_EXPORT DownloadSink {
 public:
  virtual ~DownloadSink();

  // The next `size` (at least 1) bytes of the file. Called on a download thread; for one sink
  // never on two threads at once, and never after its download's end was reported. False stops
  // the download, which then fails.
  virtual bool Write(const char* data, std::size_t size) = 0;
};

// What the queue of downloads reports: a download took bytes, or ended.
struct DownloadEvent {
  std::uint64_t ticket = 0;      // as the queue gave it
  std::int64_t delivered = 0;    // the bytes its sink has taken so far
  bool ended = false;            // no more events come for it
  DownloadFailure failure = DownloadFailure::none;  // once ended: none when the file was taken
  std::int32_t status = 0;       // the final status that refused it, else 0
};
