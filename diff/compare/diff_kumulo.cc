#include "diff/compare/diff_kumulo.h"

#include "diff/compare/pair_comparison.h"
#include "diff/compare/pair_table.h"
#include "diff/local/local_search.h"
#include "diff/remote/remote_search.h"
#include "diff/report/console.h"
#include "diff/report/diff_report.h"
#include "diff/report/mode_lines.h"
#include "diff/select/target.h"

namespace {

// The remote search compiles its expression only after the local tree has been walked, which
// may take long: a remote expression that cannot compile ends the run before that.
void CheckRemoteExpression(const param::paramdata& param) {
  if (param.remote.regex) TargetMatcher(SplitTarget(param.remote).target, true);
}

PairTable SearchBothSides(KumuloAPI& API, param::paramdata& param) {
  CheckRemoteExpression(param);
  std::vector<fileentry> entries = localsearch(param);
  return PairTable(std::move(entries), remotesearch(API, param));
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
bool OfOneKind(const entrypair& pair) { return pair.local->isdir == pair.remote->id.empty(); }

void AddPair(DiffReport& report, PairComparison& comparison, const param::paramdata& param,
             std::wstring_view name, entrypair& pair, std::size_t counter) {
  if (const std::string_view twins = SideWithTwins(pair, param); !twins.empty()) {
    ReportIncomplete("cannot compare " + WideChartoUTF8(std::wstring(name)) + ": more than one " +
                     std::string(twins) + " entry has this name\n");
    report.Add(Mark::differ, name);
  } else if (!OfOneKind(pair)) {
    report.Add(Mark::local_only, name);
    report.Add(Mark::remote_only, name);
  } else {
    report.Add(comparison.Compare(name, *pair.local, *pair.remote, counter), name);
  }
}

DiffReport CompareAll(KumuloAPI& API, const param::paramdata& param, PairTable& table) {
  PairComparison comparison(API, param, table.size());
  DiffReport report;
  std::size_t counter = 0;
  for (auto& [name, pair] : table) {
    ++counter;  // every name counts, also the empty one that gets no line
    if (pair.local && pair.remote) {
      AddPair(report, comparison, param, name, pair, counter);
    } else if (pair.local) {
      report.Add(Mark::local_only, name);
    } else if (pair.remote) {
      report.Add(Mark::remote_only, name);
    }
  }
  return report;
}

}  // namespace

int diffKumulo(KumuloAPI& API, param::paramdata& param) {
  DiffReport report;
  const int printed = PrintModeLines([&] {
    PairTable table = SearchBothSides(API, param);
    report = CompareAll(API, param, table);
    return report.TakeLines();
  });
  // A report that misses a test cannot say how the trees differ: 2 goes before 10, 11 and 12.
  return printed != 0 ? printed : report.ExitCode();
}
