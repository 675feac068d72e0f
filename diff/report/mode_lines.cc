/*
 * Turns a listing's outcome into an exit code: a rejected target returns 1 at once, while a failed
 * remote search goes on to FinishListing with no lines.
 */
#include "diff/report/mode_lines.h"

#include "diff/remote/kumulo_server.h"
#include "diff/select/target.h"

template <class Line>
int PrintModeLines(Console& console, const std::function<std::vector<Line>()>& make_lines) {
  // Counted before make_lines runs, because the searches inside it may report incomplete output
  // too.
  const std::size_t reports_before = console.IncompleteReports();
  std::vector<Line> lines;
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

// The body is in this .cc, so another Line type links only with its own instantiation here.
template int PrintModeLines(Console&, const std::function<std::vector<std::wstring>()>&);
template int PrintModeLines(Console&, const std::function<std::vector<std::string>()>&);
