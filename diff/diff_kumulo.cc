#include "diff/diff_kumulo.h"

#include "diff/console.h"
#include "diff/diff_report.h"
#include "diff/local_search.h"
#include "diff/pair_comparison.h"
#include "diff/pair_table.h"
#include "diff/remote_search.h"
#include "diff/target.h"

namespace {

// The remote search compiles its expression only after the local tree has been walked, which
// may take long: a remote expression that cannot compile ends the run before that.
void CheckRemoteExpression(const param::paramdata& param) {
  if (param.remote.regex) TargetMatcher(SplitTarget(param.remote).target, true);
}

PairTable SearchBothSides(KumuloAPI& API, param::paramdata& param) {
  CheckRemoteExpression(param);
  std::vector<fileentry> entries = localsearch(param);
  std::vector<KumuloFileItem> items = remotesearch(API, param);
  return PairByName(std::move(entries), std::move(items));
}

DiffReport CompareAll(KumuloAPI& API, const param::paramdata& param, PairTable& table) {
  PairComparison comparison(API, param, table.size());
  DiffReport report;
  std::size_t counter = 0;
  for (auto& [name, pair] : table) {
    ++counter;  // every name counts, also the empty one that gets no line
    if (pair.has_local() && pair.has_remote()) {
      report.Add(comparison.Compare(name, pair, counter), name);
    } else if (pair.has_local()) {
      report.Add(Mark::local_only, name);
    } else if (pair.has_remote()) {
      report.Add(Mark::remote_only, name);
    }
  }
  return report;
}

}  // namespace

int diffKumulo(KumuloAPI& API, param::paramdata& param) {
  const std::size_t reports_before = IncompleteReports();
  PairTable table;
  try {
    table = SearchBothSides(API, param);
  } catch (const InvalidTargetError& error) {
    WriteErr(std::string(error.what()) + "\n");
    FlushErr();
    return 1;
  } catch (const RemoteSearchError& error) {
    // Without the whole remote tree, no local name can be called local only.
    ReportIncomplete(std::string(error.what()) + "\n");
    FlushErr();
    return 2;
  }
  DiffReport report = CompareAll(API, param, table);
  // A report that misses a test cannot say how the trees differ: 2 goes before 10, 11 and 12.
  if (FinishListing(report.TakeLines(), reports_before) != 0) return 2;
  return report.ExitCode();
}
