#include "diff/report/mode_lines.h"

#include "diff/remote/kumulo_server.h"
#include "diff/select/target.h"

int PrintModeLines(Console& console, const std::function<std::vector<std::wstring>()>& make_lines) {
  const std::size_t reports_before = console.IncompleteReports();
  std::vector<std::wstring> lines;
  try {
    lines = make_lines();
  } catch (const InvalidTargetError& error) {
    console.WriteErr(std::string(error.what()) + "\n");
    console.FlushErr();
    return 1;
  } catch (const RemoteSearchError& error) {
    // Without the whole remote tree nothing can be said of it, nor of what it lacks.
    console.ReportIncomplete(std::string(error.what()) + "\n");
  }
  return console.FinishListing(lines, reports_before);
}
