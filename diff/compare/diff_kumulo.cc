#include "diff/compare/diff_kumulo.h"

#include "diff/compare/pair_comparison.h"
#include "diff/compare/pair_table.h"
#include "diff/local/local_side.h"
#include "diff/remote/remote_side.h"
#include "diff/report/diff_report.h"
#include "diff/report/json_diff.h"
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

// The outcome of a name with an entry on one side only (the other is null).
NameOutcome OneSided(std::wstring_view name, const Entry* local, const Entry* remote) {
  NameOutcome outcome;
  outcome.mark = local ? Mark::local_only : Mark::remote_only;
  outcome.name = name;
  outcome.local = local;
  outcome.remote = remote;
  return outcome;
}

void AddPair(std::vector<NameOutcome>& outcomes, PairComparison& comparison,
             const param::paramdata& param, Console& console, std::wstring_view name,
             entrypair& pair, std::size_t counter) {
  if (const std::string_view twins = SideWithTwins(pair, param); !twins.empty()) {
    console.ReportIncomplete("cannot compare " + WideChartoUTF8(std::wstring(name)) +
                             ": more than one " + std::string(twins) + " entry has this name\n");
    outcomes.push_back({Mark::differ, name, pair.local, pair.remote, {}, true});
  } else if (!OfOneKind(pair)) {
    outcomes.push_back(OneSided(name, pair.local, nullptr));
    outcomes.push_back(OneSided(name, nullptr, pair.remote));
  } else {
    const Mark mark = comparison.Compare(name, *pair.local, *pair.remote, counter);
    const PairFindings& findings = comparison.LastFindings();
    outcomes.push_back({mark, name, pair.local, pair.remote, findings, findings.digest_missing});
  }
}

// The pairs that go to the comparison of their two sides, in the table's order.
std::vector<std::pair<const Entry*, const Entry*>> ComparedPairs(PairTable& table,
                                                                 const param::paramdata& param) {
  std::vector<std::pair<const Entry*, const Entry*>> pairs;
  for (auto& [name, pair] : table) {
    if (pair.local && pair.remote && SideWithTwins(pair, param).empty() && OfOneKind(pair)) {
      pairs.emplace_back(pair.local, pair.remote);
    }
  }
  return pairs;
}

std::vector<NameOutcome> CompareAll(PairComparison& comparison, const param::paramdata& param,
                                    Console& console, PairTable& table) {
  comparison.PlanDigests(ComparedPairs(table, param));
  std::vector<NameOutcome> outcomes;
  std::size_t counter = 0;
  for (auto& [name, pair] : table) {
    ++counter;  // every name counts, also the empty one that gets no line
    if (pair.local && pair.remote) {
      AddPair(outcomes, comparison, param, console, name, pair, counter);
    } else if (pair.local || pair.remote) {
      outcomes.push_back(OneSided(name, pair.local, pair.remote));
    }
  }
  return outcomes;
}

// One diff run: both searches, the comparison of every name, counted in the report. The
// outcomes point into the run's pairing table, which lives as long as the run.
class DiffRun {
 public:
  DiffRun(RunContext& run, RemoteStore& store, param::paramdata& param)
      : run_(run), local_(run), remote_(store, run), param_(param), compared_(param) {
    // JSON Lines carry every size and time themselves; a verbose block would break them.
    compared_.verbose = param.verbose && !param.json;
  }

  std::vector<NameOutcome> Compare() {
    table_ = SearchBothSides(local_, remote_, param_);
    PairComparison comparison(local_, remote_, compared_, run_.console, table_.size());
    std::vector<NameOutcome> outcomes = CompareAll(comparison, param_, run_.console, table_);
    for (const NameOutcome& outcome : outcomes) report_.Add(outcome.mark, outcome.name);
    return outcomes;
  }

  std::vector<std::wstring> TextLines() {
    Compare();
    return report_.TakeLines();
  }

  std::vector<std::string> JsonLines() {
    const std::size_t reports_before = run_.console.IncompleteReports();
    const std::vector<NameOutcome> outcomes = Compare();
    const bool incomplete = run_.console.IncompleteReports() > reports_before;
    return JsonDiffLines(outcomes, local_, remote_, param_, incomplete ? 2 : report_.ExitCode());
  }

  int ExitCode() const { return report_.ExitCode(); }

 private:
  RunContext& run_;
  LocalSide local_;
  RemoteSide remote_;
  param::paramdata& param_;
  param::paramdata compared_;  // the comparison's parameters
  PairTable table_;
  DiffReport report_;
};

}  // namespace

int diffKumulo(RunContext& run, RemoteStore& store, param::paramdata& param) {
  DiffRun diff(run, store, param);
  const int printed = param.json
                          ? PrintModeLines(run.console, std::function<std::vector<std::string>()>(
                                                            [&] { return diff.JsonLines(); }))
                          : PrintModeLines(run.console, std::function<std::vector<std::wstring>()>(
                                                            [&] { return diff.TextLines(); }));
  // A report that misses a test cannot say how the trees differ: 2 goes before 10, 11 and 12.
  return printed != 0 ? printed : diff.ExitCode();
}
