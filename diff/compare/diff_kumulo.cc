#include "diff/compare/diff_kumulo.h"

#include "diff/compare/pair_comparison.h"
#include "diff/compare/pair_table.h"
#include "diff/local/local_side.h"
#include "diff/remote/remote_side.h"
#include "diff/report/diff_report.h"
#include "diff/report/mode_lines.h"
#include "diff/select/target.h"

namespace {

// The remote search compiles its expression only after the local tree has been walked, which
// may take long: a remote expression that cannot compile ends the run before that.
void CheckRemoteExpression(const param::paramdata& param) {
  if (param.remote.regex) TargetMatcher(SplitTarget(param.remote).target, true);
}

PairTable SearchBothSides(Side& local, Side& remote, param::paramdata& param) {
  CheckRemoteExpression(param);
  std::vector<Entry> entries = local.Search(param);
  return PairTable(std::move(entries), remote.Search(param));
}

// A side that keeps its directory tree and still has more than one entry of a name (a file "x\y"
// beside the folder x that holds y; a folder of the Vault Store beside a mounted folder of the same
// name) cannot say which of them the other side's entry stands for.
std::string_view SideWithTwins(const entrypair& pair, const param::paramdata& param) {
  if (pair.local_twice && !param.local.ignoredir) return "local";
  if (pair.remote_twice && !param.remote.ignoredir) return "remote";
  return {};
}

// A file and a folder of one name (a local file named "q\" and the remote folder q) are two
// different things, never a pair.
bool OfOneKind(const entrypair& pair) { return pair.local->isdir == pair.remote->isdir; }

void AddPair(DiffReport& report, PairComparison& comparison, const param::paramdata& param,
             Console& console, std::wstring_view name, entrypair& pair, std::size_t counter) {
  if (const std::string_view twins = SideWithTwins(pair, param); !twins.empty()) {
    console.ReportIncomplete("cannot compare " + WideChartoUTF8(std::wstring(name)) +
                             ": more than one " + std::string(twins) + " entry has this name\n");
    report.Add(Mark::differ, name);
  } else if (!OfOneKind(pair)) {
    report.Add(Mark::local_only, name);
    report.Add(Mark::remote_only, name);
  } else {
    report.Add(comparison.Compare(name, *pair.local, *pair.remote, counter), name);
  }
}

DiffReport CompareAll(PairComparison& comparison, const param::paramdata& param, Console& console,
                      PairTable& table) {
  DiffReport report;
  std::size_t counter = 0;
  for (auto& [name, pair] : table) {
    ++counter;  // every name counts, also the empty one that gets no line
    if (pair.local && pair.remote) {
      AddPair(report, comparison, param, console, name, pair, counter);
    } else if (pair.local) {
      report.Add(Mark::local_only, name);
    } else if (pair.remote) {
      report.Add(Mark::remote_only, name);
    }
  }
  return report;
}

}  // namespace

int diffKumulo(RunContext& run, RemoteStore& store, param::paramdata& param) {
  LocalSide local(run);
  RemoteSide remote(store, run);
  DiffReport report;
  const int printed = PrintModeLines(run.console, [&] {
    PairTable table = SearchBothSides(local, remote, param);
    PairComparison comparison(local, remote, param, run.console, table.size());
    report = CompareAll(comparison, param, run.console, table);
    return report.TakeLines();
  });
  // A report that misses a test cannot say how the trees differ: 2 goes before 10, 11 and 12.
  return printed != 0 ? printed : report.ExitCode();
}
