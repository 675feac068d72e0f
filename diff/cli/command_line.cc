#include "diff/cli/command_line.h"

#include <cwctype>
#include <stdexcept>
#include <string>
#include <string_view>

#include "api/client.h"
#include "diff/cli/usage.h"
#include "diff/cli/value_grammar.h"
#include "diff/hash/hash_kind.h"
#include "diff/report/console.h"
#include "diff/report/format.h"

namespace {

// A value that does not read: the line that says so ends the run.
class InvalidValueError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A switch of the table. `apply` appends the switch's echo to `echo`; `value` is the argument
// after a switch that takes one, or null when the command line ends before it. It throws
// InvalidValueError for a value that does not read.
struct Switch {
  std::wstring_view name;
  bool takes_value;
  void (*apply)(param::paramdata& param, const wchar_t* value, std::string& echo);
};

[[noreturn]] void Refuse(const char* name, const wchar_t* value, const std::string& accepted) {
  throw InvalidValueError(std::string("invalid value for /") + name + ": " + WideChartoUTF8(value) +
                          " (" + accepted + ")\n");
}

void SetFlag(bool& flag, const char* text, std::string& echo) {
  flag = true;
  echo += text;
}

// Path and target switches: a missing value erases the field without an echo.
void SetText(std::wstring& field, const wchar_t* value, const char* label, std::string& echo) {
  field = value ? value : L"";
  if (!field.empty()) echo += std::string(" ") + label + " : " + WideChartoUTF8(field) + "\n";
}

void ApplyDate(param::paramdata& p, const wchar_t* value, std::string& echo) {
  if (!value) return;
  if (!process_datestr(value, p)) {
    Refuse("date", value,
           "accepted: START-END with local date-times such as 2012/12/31 or 1980/01/01.12:00 "
           "that exist; either side may be left out");
  }
  echo += " date : " + filetimestr(p.datestart) + " - " + filetimestr(p.dateend) + "\n";
}

std::string KnownHashNames() {
  std::string names;
  for (const HashFilter::HashKind& kind : HashFilter::kHashKinds) {
    names += (names.empty() ? "known: " : ", ") + WideChartoUTF8(kind.lower);
  }
  return names;
}

void ApplyHash(param::paramdata& p, const wchar_t* value, std::string& echo) {
  if (!value) return;
  if (const std::optional<std::wstring> unknown = process_hashstr(value, p)) {
    Refuse("hash", unknown->c_str(), KnownHashNames());
  }
  echo += " hash: ";
  for (const HashFilter::HashKind& kind : HashFilter::kHashKinds) {
    if (p.hash & kind.bit) echo += std::string(kind.name) + " ";
  }
  echo += "\n";
}

void ApplyMaxThread(param::paramdata&, const wchar_t* value, std::string& echo) {
  if (!value) return;
  std::int64_t count = GetByteValue(value);
  if (count < 0) Refuse("maxthread", value, "accepted: a count such as 4 or 20");
  if (count > 100) count = 100;
  SetMaxDownloadThread(static_cast<int>(count));
  echo += " download thread max:" + std::to_string(count) + "\n";
}

void ApplySize(param::paramdata& p, const wchar_t* value, std::string& echo) {
  if (!value) return;
  if (!process_sizestr(value, p)) {
    Refuse("size", value,
           "accepted: MIN-MAX with byte counts such as 200, 1.5K or 10M; either side may be "
           "left out");
  }
  echo += " size : " + std::to_string(p.sizemin) + " - " + std::to_string(p.sizemax) + "\n";
}

void ApplyRegex(param::paramdata& p, const wchar_t*, std::string& echo) {
  p.remote.regex = p.local.regex = true;
  echo += " regular expression mode\n";
}

constexpr Switch kSwitches[] = {
    {L"date", true, ApplyDate},
    {L"hash", true, ApplyHash},
    {L"ignoresize", false,
     [](param::paramdata& p, const wchar_t*, std::string& e) {
       SetFlag(p.ignoresize, " ignore size difference\n", e);
     }},
    {L"ignoretime", false,
     [](param::paramdata& p, const wchar_t*, std::string& e) {
       SetFlag(p.ignoretime, " ignore time difference\n", e);
     }},
    {L"json", false,
     [](param::paramdata& p, const wchar_t*, std::string& e) {
       SetFlag(p.json, " json output\n", e);
     }},
    {L"localbase", true,
     [](param::paramdata& p, const wchar_t* v, std::string& e) {
       SetText(p.local.base, v, "localbase", e);
     }},
    {L"locald", false,
     [](param::paramdata& p, const wchar_t*, std::string& e) {
       SetFlag(p.local.ignoredir, " ignore local directroy tree\n", e);
     }},
    {L"localr", false,
     [](param::paramdata& p, const wchar_t*, std::string& e) {
       SetFlag(p.local.recursion, " local recursion mode\n", e);
     }},
    {L"localregex", false,
     [](param::paramdata& p, const wchar_t*, std::string& e) {
       SetFlag(p.local.regex, " local regular expression mode\n", e);
     }},
    {L"localtarget", true,
     [](param::paramdata& p, const wchar_t* v, std::string& e) {
       SetText(p.local.target, v, "localtarget", e);
     }},
    {L"maxthread", true, ApplyMaxThread},
    // A quiet run shows no echo, its own included.
    {L"quiet", false, [](param::paramdata& p, const wchar_t*, std::string&) { p.quiet = true; }},
    {L"regex", false, ApplyRegex},
    {L"regular", false, ApplyRegex},
    {L"remotebase", true,
     [](param::paramdata& p, const wchar_t* v, std::string& e) {
       SetText(p.remote.base, v, "remotebase", e);
     }},
    {L"remoted", false,
     [](param::paramdata& p, const wchar_t*, std::string& e) {
       SetFlag(p.remote.ignoredir, " ignore remote directroy tree\n", e);
     }},
    {L"remoter", false,
     [](param::paramdata& p, const wchar_t*, std::string& e) {
       SetFlag(p.remote.recursion, " remote recursion mode\n", e);
     }},
    {L"remoteregex", false,
     [](param::paramdata& p, const wchar_t*, std::string& e) {
       SetFlag(p.remote.regex, " remote regular expression mode\n", e);
     }},
    {L"remotetarget", true,
     [](param::paramdata& p, const wchar_t* v, std::string& e) {
       SetText(p.remote.target, v, "remotetarget", e);
     }},
    {L"size", true, ApplySize},
    {L"sum", false,
     [](param::paramdata& p, const wchar_t*, std::string& e) {
       SetFlag(p.sum, " sum output\n", e);
     }},
};

constexpr std::wstring_view kHelp = L"-help";

bool EqualsIgnoringCase(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  }
  return true;
}

const Switch* FindSwitch(std::wstring_view name) {
  for (const Switch& s : kSwitches) {
    if (EqualsIgnoringCase(name, s.name)) return &s;
  }
  return nullptr;
}

// The switch that `arg` (a switch) names by its whole name, or "-q", which stands for /quiet. Only
// the dash form is short: "/q" stays a path, as it was before the switch existed.
const Switch* FindSwitchOfArgument(std::wstring_view arg) {
  const std::wstring_view name = arg.substr(1);
  if (arg.starts_with(L'-') && EqualsIgnoringCase(name, L"q")) return FindSwitch(L"quiet");
  return FindSwitch(name);
}

// An argument that begins with "-" is a switch. One that begins with "/" is a switch only when
// the rest is a whole switch name or a documented short switch; otherwise it is an absolute path.
bool IsSwitch(std::wstring_view arg) {
  if (arg.starts_with(L'-')) return true;
  if (!arg.starts_with(L'/')) return false;
  const std::wstring_view name = arg.substr(1);
  if (FindSwitch(name) || EqualsIgnoringCase(name, kHelp)) return true;
  return name.size() == 1 && std::wstring_view(L"?dDrRvV").find(name[0]) != std::wstring_view::npos;
}

param::modetype ReadModeWord(std::wstring_view word) {
  if (EqualsIgnoringCase(word, L"list")) return param::list;
  if (EqualsIgnoringCase(word, L"local")) return param::local;
  if (EqualsIgnoringCase(word, L"diff")) return param::diff;
  return param::none;
}

// The field a positional target fills in this mode, or null when that slot is taken.
std::wstring* FreeTargetSlot(param::paramdata& p) {
  switch (p.mode) {
    case param::list:
      return p.remote.target.empty() ? &p.remote.target : nullptr;
    case param::local:
      return p.local.target.empty() ? &p.local.target : nullptr;
    case param::diff:
      if (p.local.target.empty()) return &p.local.target;
      return p.remote.target.empty() ? &p.remote.target : nullptr;
    case param::none:
      break;
  }
  return nullptr;
}

enum class FirstLetterResult { applied, help, ignored };

FirstLetterResult ApplyFirstLetter(param::paramdata& p, wchar_t letter, std::string& echo) {
  switch (std::towlower(letter)) {
    case L'?':
      return FirstLetterResult::help;
    case L'd':
      p.remote.ignoredir = p.local.ignoredir = true;
      echo += " ignore directroy tree\n";
      return FirstLetterResult::applied;
    case L'r':
      p.remote.recursion = p.local.recursion = true;
      echo += " recursion mode\n";
      return FirstLetterResult::applied;
    case L'v':
      p.verbose = true;
      echo += " verbose output\n";
      return FirstLetterResult::applied;
    default:
      return FirstLetterResult::ignored;
  }
}

bool HasNeededTargets(const param::paramdata& p) {
  switch (p.mode) {
    case param::list:
      return !p.remote.target.empty();
    case param::local:
      return !p.local.target.empty();
    case param::diff:
      return !p.local.target.empty() && !p.remote.target.empty();
    case param::none:
      break;
  }
  return false;
}

// The line that refuses a combination of output switches; empty when they go together.
std::string RefusedCombination(const param::paramdata& p) {
  if (!p.sum) return "";
  if (p.json) return "/sum and /json cannot be combined\n";
  if (p.mode == param::diff)
    return "/sum lists the digests of one tree: use it with local or list\n";
  const HashFilter::Hash kinds = static_cast<HashFilter::Hash>(p.hash);
  if (!HashFilter::FindHashKind(kinds)) return "/sum needs /hash with exactly one digest name\n";
  return "";
}

std::string ModeEcho(const param::paramdata& p) {
  const std::string remote = " remote target:" + WideChartoUTF8(p.remote.target) + "\n";
  const std::string local = " local target:" + WideChartoUTF8(p.local.target) + "\n";
  switch (p.mode) {
    case param::diff:
      return " diff mode \n" + remote + local;
    case param::local:
      return " local list mode \n" + local;
    case param::list:
      return " remote list mode \n" + remote;
    case param::none:
      break;
  }
  return "";
}

// How reading the arguments ends the run: its exit code, a line for standard error, and whether
// the mode's usage follows.
struct Ending {
  int exit_code;
  std::string line;
  bool usage;
};

// Applies one switch argument (arguments[i], and its value when it takes one, which moves `i`).
// An ending when the switch asks for help.
std::optional<Ending> ApplySwitch(int argc, wchar_t** argv, int& i, param::paramdata& param,
                                  std::string& echo) {
  const std::wstring_view arg = argv[i];
  const std::wstring_view name = arg.substr(1);
  if (const Switch* s = FindSwitchOfArgument(arg)) {
    const wchar_t* value = nullptr;
    if (s->takes_value && i + 1 < argc) value = argv[++i];
    s->apply(param, value, echo);
  } else if (EqualsIgnoringCase(name, kHelp) ||
             (!name.empty() && ApplyFirstLetter(param, name[0], echo) == FirstLetterResult::help)) {
    return Ending{0, "", true};
  }
  return std::nullopt;
}

// Reads the arguments after the mode word into `param`, the echoes into `echo`. An ending when
// the command line ends the run; nothing when the run goes on (the mode's echo is then in `echo`).
std::optional<Ending> ReadArguments(int argc, wchar_t** argv, param::paramdata& param,
                                    std::string& echo) {
  for (int i = 2; i < argc; ++i) {
    const std::wstring_view arg = argv[i];
    if (arg.empty()) continue;
    if (IsSwitch(arg)) {
      try {
        if (std::optional<Ending> help = ApplySwitch(argc, argv, i, param, echo)) return help;
      } catch (const InvalidValueError& error) {
        return Ending{1, error.what(), false};
      }
      continue;
    }
    std::wstring* slot = FreeTargetSlot(param);
    if (!slot)
      return Ending{1, "illegal argument: " + WideChartoUTF8(std::wstring(arg)) + "\n", true};
    *slot = arg;
  }
  if (!HasNeededTargets(param)) return Ending{1, "", true};
  if (std::string refused = RefusedCombination(param); !refused.empty()) {
    return Ending{1, std::move(refused), false};
  }
  echo += ModeEcho(param);
  return std::nullopt;
}

// The first argument's own answers: the help page ("--help", "-h", "help") and the version
// ("--version"), each on standard output.
std::optional<int> AnswerFirstArgument(std::wstring_view first, Console& console) {
  if (EqualsIgnoringCase(first, L"--help") || EqualsIgnoringCase(first, L"-h") ||
      EqualsIgnoringCase(first, L"help")) {
    PrintHelpPage(console);
    return 0;
  }
  if (EqualsIgnoringCase(first, L"--version")) {
    PrintVersion(console);
    return 0;
  }
  return std::nullopt;
}

}  // namespace

std::optional<int> ParseCommandLine(int argc, wchar_t** argv, param::paramdata& param,
                                    Console& console) {
  if (argc >= 2) {
    if (const std::optional<int> answered = AnswerFirstArgument(argv[1], console)) return answered;
  }
  if (argc < 2 || (param.mode = ReadModeWord(argv[1])) == param::none) {
    printusage(param::none, console);
    return 1;
  }
  std::string echo;
  const std::optional<Ending> ending = ReadArguments(argc, argv, param, echo);
  // The echoes wait for the whole line: a quiet switch anywhere silences them all.
  console.SetQuiet(param.quiet);
  console.WriteChatter(echo);
  if (!ending) return std::nullopt;
  console.WriteErr(ending->line);
  if (ending->usage) printusage(param.mode, console);
  return ending->exit_code;
}

std::vector<std::wstring_view> SwitchNames() {
  std::vector<std::wstring_view> names;
  for (const Switch& s : kSwitches) names.push_back(s.name);
  return names;
}
