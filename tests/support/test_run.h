// A run of KumuloDiff's code inside a test: its context, with standard output and error going to
// temporary files that the test reads back, and pauses that last no time.
#pragma once

#include <cstdio>
#include <memory>
#include <regex>
#include <string>

#include "diff/cli/run_context.h"

namespace kumulo_test {

class TestRun {
 public:
  // Standard output goes to `out` when given (not owned; Out() then reads nothing useful).
  // Standard error is a file; with `err_as_terminal` the console takes it for a terminal, as
  // someone watching the progress lines sees them.
  explicit TestRun(RunSettings settings = QuickSettings(), std::FILE* out = nullptr,
                   bool err_as_terminal = false)
      : out_(out ? out : std::tmpfile(), out ? KeepOpen : std::fclose),
        err_(std::tmpfile(), std::fclose),
        run(settings, out_.get(), err_.get(), err_as_terminal) {}

  // Everything written to standard output and error so far.
  std::string Out() {
    run.console.FinishOut();
    return Read(out_.get());
  }
  std::string Err() {
    run.console.FlushErr();
    return Read(err_.get());
  }
  // The same without the progress line's draws and erasures: the lines that stay on a terminal.
  std::string ErrLines() {
    static const std::regex kProgress("\r[^\r\n]*\x1b\\[K");
    return std::regex_replace(Err(), kProgress, "");
  }

  static RunSettings QuickSettings() {
    RunSettings settings;
    settings.listing_retry_pause = std::chrono::milliseconds(0);
    return settings;
  }

 private:
  static int KeepOpen(std::FILE*) { return 0; }

  static std::string Read(std::FILE* file) {
    std::fflush(file);
    std::string text;
    std::rewind(file);
    char block[4096];
    for (std::size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;) {
      text.append(block, got);
    }
    std::fseek(file, 0, SEEK_END);  // the run goes on writing after what it wrote
    return text;
  }

  std::unique_ptr<std::FILE, int (*)(std::FILE*)> out_;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> err_;

 public:
  RunContext run;
};

}  // namespace kumulo_test
