// The sink of one download that hashes the file's bytes as they arrive, in file order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "api/client.h"
#include "diff/hash/hash_filter.h"
#include "diff/hash/hash_resources.h"

// Written on a download thread, one at a time; read on the run's main thread once its download
// has ended. The digests are finished by the write that brings the file's last byte, so that a
// file that is complete holds its hash text and no slot.
class DigestSink final : public DownloadSink {
 public:
  // For a file of `size` bytes; `resources` outlive the sink.
  DigestSink(HashFilter::Hash kinds, HashResources& resources, std::int64_t size)
      : kinds_(kinds), resources_(resources), left_(size) {}

  bool Write(const char* data, std::size_t size) override;
  // Once the download took the whole file: its hash text (HashText), or nothing when a digest
  // failed.
  std::optional<std::wstring> Text();

 private:
  void Finish();

  const HashFilter::Hash kinds_;
  HashResources& resources_;
  std::int64_t left_;  // the bytes still to come
  // Made at the first bytes, so that a download still queued holds no slot, and gone once the
  // digests are finished.
  std::optional<HashFilter::hashfilter> filter_;
  std::optional<std::wstring> text_;
  bool finished_ = false;
};
