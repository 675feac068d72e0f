// Splits arbitrary bytes at NUL into an argument list, turns each argument into wide text as the
// program's entry point does, and reads it as a command line. Each argument also goes through the
// value grammars on its own, and the targets of a command line that is accepted are split and
// compiled into matchers and matched against every argument. What must hold for any input: the
// grammars' results stay in their ranges, a value that does not read changes nothing and a /hash
// value names the piece that does not read, a split keeps the parts of its target, and a target
// that is not a regular expression matches its own text. The help page, the version, the quiet
// switch and the output switches (/json, /sum, their refused combinations) take the same paths.
//
// The command line echoes what it reads and prints the usage text: fuzz with -close_fd_mask=3
// (scripts/fuzz_replay.sh passes it), so that the output costs nothing.
#include <algorithm>
#include <optional>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "diff/cli/command_line.h"
#include "diff/cli/run_context.h"
#include "diff/cli/value_grammar.h"
#include "diff/hash/hash_kind.h"
#include "diff/select/target.h"
#include "diff/select/wildcard.h"
#include "platform/local_name.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

std::vector<std::wstring> Arguments(std::string_view bytes) {
  std::vector<std::wstring> arguments{L"kumulodiff"};
  for (std::size_t start = 0; start <= bytes.size();) {
    const std::size_t end = std::min(bytes.find('\0', start), bytes.size());
    arguments.push_back(platform::LocalNameToWide(bytes.substr(start, end - start)));
    start = end + 1;
  }
  return arguments;
}

void ReadValues(std::wstring argument) {
  Check(GetByteValue(argument.c_str()) >= -1);
  Check(GetDateValue(argument.c_str()) >= -1);
  param::paramdata p;
  // A value either reads, with its bounds in order, or leaves the block as it was.
  const bool size = process_sizestr(argument.c_str(), p);
  Check(size == p.sizefilter);
  Check(!size || (p.sizemin >= 0 && p.sizemax >= 0));
  Check(!size || p.sizemin == 0 || p.sizemax == 0 || p.sizemin <= p.sizemax);
  Check(size || (p.sizemin == 0 && p.sizemax == 0));
  const bool date = process_datestr(argument.c_str(), p);
  Check(date == p.datefilter);
  Check(!date || p.datestart == 0 || p.dateend == 0 || p.datestart <= p.dateend);
  Check(date || (p.datestart == 0 && p.dateend == 0));
  const std::optional<std::wstring> unknown = process_hashstr(argument.c_str(), p);
  Check((p.hash & ~HashFilter::kAllHashes) == 0);
  Check(unknown ? p.hash == 0 : p.hash != 0);
  Check(!unknown || argument.find(*unknown) != std::wstring::npos);
}

void CheckSplit(const param::search_param& side, const TargetSplit& split) {
  if (split.base_given) return;
  std::wstring full = side.target;
  if (!side.regex) std::replace(full.begin(), full.end(), L'/', L'\\');
  Check(full.starts_with(split.basepath));
  Check(full.ends_with(split.target) || split.target == L"*");
}

void MatchTargets(const param::search_param& side, const std::vector<std::wstring>& arguments) {
  const TargetSplit split = SplitTarget(side);
  CheckSplit(side, split);
  try {
    const TargetMatcher matcher(split.target, side.regex);
    Check(side.regex || matcher.Matches(split.target));
    for (const std::wstring& argument : arguments) (void)matcher.Matches(argument);
  } catch (const InvalidTargetError&) {
    Check(side.regex);
  } catch (const RegularExpressionError&) {
    Check(side.regex);
  }
  Check(WildcardMatch(side.target, side.target, LetterCase::ignored));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::wstring> arguments =
      Arguments(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const std::wstring& argument : arguments) ReadValues(argument);
  std::vector<wchar_t*> argv;
  for (std::wstring& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  param::paramdata p;
  RunContext run;
  if (ParseCommandLine(static_cast<int>(arguments.size()), argv.data(), p, run.console)) return 0;
  Check(p.mode != param::none);
  MatchTargets(p.local, arguments);
  MatchTargets(p.remote, arguments);
  return 0;
}
