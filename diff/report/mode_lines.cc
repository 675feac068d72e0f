#include "diff/report/mode_lines.h"

#include "diff/remote/kumulo_server.h"
#include "diff/report/console.h"
#include "diff/select/target.h"

int PrintModeLines(const std::function<std::vector<std::wstring>()>& make_lines) {
  const std::size_t reports_before = IncompleteReports();
  std::vector<std::wstring> lines;
  try {
    lines = make_lines();
  } catch (const InvalidTargetError& error) {
    WriteErr(std::string(error.what()) + "\n");
    FlushErr();
    return 1;
  } catch (const RemoteSearchError& error) {
    // Without the whole remote tree nothing can be said of it, nor of what it lacks.
    ReportIncomplete(std::string(error.what()) + "\n");
  }
  return FinishListing(lines, reports_before);
}
