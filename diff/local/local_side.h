// The local side of a run: the local search and the digests of local files.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "diff/cli/run_context.h"
#include "diff/local/fileentry.h"
#include "diff/select/side.h"
#include "platform/disk_directory.h"

class LocalSide final : public Side {
 public:
  // `run` is not owned and outlives the side.
  explicit LocalSide(RunContext& run) : run_(run) {}

  const char* Label() const override { return "local"; }
  // The local search: splits the local target (switching param.local.recursion on for a target
  // with a wildcard directory), walks the base, and selects what matches. A directory that cannot
  // be read is reported (Console::ReportIncomplete) and gives what could be read of it.
  std::vector<Entry> Search(param::paramdata& param) override;
  // Counts the files in the run's progress.
  void PlanDigests(const std::vector<const Entry*>& files, HashFilter::Hash kinds) override;
  // FileHash of the entry's file, through the directories kept open between files.
  std::optional<std::wstring> Digest(const Entry& entry, HashFilter::Hash kinds) override;
  // The names from the walk's base to the entry, as the disk holds them.
  std::wstring SlashPath(const Entry& entry) const override;

 private:
  RunContext& run_;
  std::vector<fileentry> files_;        // what the walk found; the entries point into it
  platform::DirectoryHandles handles_;  // the local files' directories, kept open between files
};
