// A remote store held in memory, for tests of everything above the wire: an account of folders and
// files named by "/"-separated names below its root, listed and downloaded as the service would,
// with failures that a test injects, and a record of what was asked.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "diff/remote/remote_store.h"

namespace kumulo_test {

// 2014-01-15 00:00 UTC in milliseconds since 1970: the time of everything not given another.
inline constexpr std::int64_t kJan15Ms = 1389744000000;

class MemoryStore final : public RemoteStore {
 public:
  // How the next listings of a folder fail: `times` of them (all when negative) end with
  // `outcome` and `status`, or, for replied, with `body` as the reply's text.
  struct ListingFault {
    int times = -1;
    Listing::Outcome outcome = Listing::Outcome::again;
    int status = 0;
    std::string body;

    // No usable reply, worth another attempt (a 503, a connection dropped).
    static ListingFault Failing(int times = -1) {
      return {times, Listing::Outcome::again, 503, ""};
    }
    static ListingFault Refusing(int status, int times = -1) {
      return {times, Listing::Outcome::refused, status, ""};
    }
    static ListingFault Replying(std::string body, int times = -1) {
      return {times, Listing::Outcome::replied, 200, std::move(body)};
    }
    static ListingFault Silent() { return {-1, Listing::Outcome::silent, 0, ""}; }
  };
  // How the next downloads of a file fail: `times` of them end with `failure` and `status`; with
  // `wrong_bytes` they complete, but with other bytes than the file's.
  struct DownloadFault {
    int times = -1;
    DownloadFailure failure = DownloadFailure::other;
    int status = 0;
    bool wrong_bytes = false;

    static DownloadFault Failing(int times = -1) {
      return {times, DownloadFailure::other, 0, false};
    }
    static DownloadFault Ending(DownloadFailure failure, int status = 0) {
      return {-1, failure, status, false};
    }
  };

  // The account's root holds the folder "Kumulo Vault Store", mounted in the product folder.
  MemoryStore();

  // Adds the file at `names` (folders on the way are made), or replaces its content and time.
  void AddFile(const std::string& names, std::string content, std::int64_t mtime_ms = kJan15Ms);
  void AddFolder(const std::string& names, std::int64_t mtime_ms = kJan15Ms);
  // The mount point that a top-level folder's entry states ("" for none).
  void SetMountPoint(const std::string& top_folder, std::string mount_point);

  // `names` "" is the root. Faults of a folder apply to its plain and deep listings alike.
  void FailListing(const std::string& names, ListingFault fault);
  // Lists every folder in reverse: each folder after its content in a deep listing.
  void ListInReverse(bool reverse) { reverse_ = reverse; }
  void SetTokenAccepted(bool accepted) { token_accepted_ = accepted; }
  void FailDownload(const std::string& names, DownloadFault fault);
  // Downloads end in the order they were queued, or with `reverse` the last queued first.
  void FinishInReverse(bool reverse) { finish_in_reverse_ = reverse; }

  // The listings asked for, in order: the folder's names ("" for the root), " deep" after a
  // whole-subtree one.
  const std::vector<std::string>& listings() const { return listings_; }
  // The files downloaded, in the order they ended, by names.
  const std::vector<std::string>& downloads() const { return downloads_; }
  // The most downloads that were queued and had not ended at one time.
  std::size_t most_queued() const { return most_queued_; }
  // The file identifier that listings state for the file at `names`.
  std::string FileId(const std::string& names) const;

  Listing List(const std::string& path, bool deep) override;
  bool TokenAccepted() override { return token_accepted_; }
  // Queued downloads wait until Next ends them, one per call.
  std::uint64_t Queue(const std::string& file_id, std::int64_t size, DownloadSink& sink) override;
  std::optional<DownloadEvent> Next(std::chrono::milliseconds wait) override;
  void Cancel(std::uint64_t ticket) override;

 private:
  struct Node {
    std::string name;
    std::string path;  // encoded
    std::string names;
    bool folder = true;
    std::string content;
    std::int64_t mtime_ms = kJan15Ms;
    std::optional<std::string> mount_point;
    std::map<std::string, std::unique_ptr<Node>> children;  // by name, in byte order
  };

  struct Queued {
    std::uint64_t ticket = 0;
    std::string file_id;
    std::int64_t size = 0;
    DownloadSink* sink = nullptr;
  };

  Node& Make(const std::string& names, bool folder);
  const Node* FindById(const std::string& file_id) const;
  DownloadEvent Download(const Queued& queued);
  const Node* FindByPath(const std::string& path) const;
  const Node* FindByNames(const std::string& names) const;
  std::string EntryText(const Node& node) const;
  void AppendEntries(const Node& folder, bool deep, std::vector<std::string>& entries) const;

  Node root_;
  std::map<std::string, ListingFault> listing_faults_;
  std::map<std::string, DownloadFault> download_faults_;
  std::vector<std::string> listings_;
  std::vector<std::string> downloads_;
  std::deque<Queued> queued_;
  std::uint64_t next_ticket_ = 1;
  std::size_t most_queued_ = 0;
  bool finish_in_reverse_ = false;
  bool reverse_ = false;
  bool token_accepted_ = true;
  int next_id_ = 0;
};

}  // namespace kumulo_test
