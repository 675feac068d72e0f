// The remote side of a run: the remote search and the digests of remote files.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "diff/cli/run_context.h"
#include "diff/hash/remote_digests.h"
#include "diff/remote/kumulo_file_item.h"
#include "diff/remote/kumulo_server.h"
#include "diff/remote/remote_store.h"
#include "diff/select/side.h"

class RemoteSide final : public Side {
 public:
  // `store` and `run` are not owned and outlive the side.
  RemoteSide(RemoteStore& store, RunContext& run) : store_(store), run_(run) {}

  const char* Label() const override { return "remote"; }
  // The remote search: splits the remote target (recursion also for a target with a wildcard
  // directory; param is not changed), walks the base through the Vault Store view, and selects
  // what matches, as paths below the base (a folder's ending with a backslash). Throws
  // RemoteSearchError when a folder could not be listed or the base does not exist. The walk ends
  // with the search; what it found is kept only when param asks for digests, the one use of it
  // once the entries are made.
  std::vector<Entry> Search(param::paramdata& param) override;
  // Downloads the planned files several at a time (RemoteDigests), after a search that asked for
  // digests.
  void PlanDigests(const std::vector<const Entry*>& files, HashFilter::Hash kinds) override;
  // The digests of the entry's file, as RemoteDigests hands them out: the planned ones in their
  // order, any other on its own.
  std::optional<std::wstring> Digest(const Entry& entry, HashFilter::Hash kinds) override;
  // The listname with "/" for its backslashes, a folder's last one left out: on the remote side a
  // backslash always separates.
  std::wstring SlashPath(const Entry& entry) const override;

 private:
  RemoteStore& store_;
  RunContext& run_;
  SharedItems items_;  // what the walk found, for the digests; the entries point into it
  std::unique_ptr<RemoteDigests> planned_;
};
