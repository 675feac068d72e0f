#include "diff/cli/command_line.h"

#include <cinttypes>
#include <cwctype>
#include <string>
#include <string_view>

#include "api/client.h"
#include "diff/cli/usage.h"
#include "diff/cli/value_grammar.h"
#include "diff/hash/hash_kind.h"
#include "diff/report/console.h"
#include "diff/report/format.h"

namespace {

// A switch of the table. `value` is the argument after the switch for switches that take one,
// or null when the command line ends before it.
struct Switch {
  std::wstring_view name;
  bool takes_value;
  void (*apply)(param::paramdata& param, wchar_t* value, Console& console);
};

void SetFlag(bool& flag, const char* echo, Console& console) {
  flag = true;
  console.WriteErr(echo);
}

// Path and target switches: a missing value erases the field without an echo.
void SetText(std::wstring& field, const wchar_t* value, const char* label, Console& console) {
  field = value ? value : L"";
  if (!field.empty())
    console.WriteErr(std::string(" ") + label + " : " + WideChartoUTF8(field) + "\n");
}

void ApplyDate(param::paramdata& p, wchar_t* value, Console& console) {
  if (!value) return;
  process_datestr(value, p);
  if (p.datefilter) {
    console.WriteErr(" date : " + filetimestr(p.datestart) + " - " + filetimestr(p.dateend) + "\n");
  }
}

void ApplyHash(param::paramdata& p, wchar_t* value, Console& console) {
  if (!value) return;
  process_hashstr(value, p);
  if (p.hash == 0) return;
  std::string echo = " hash: ";
  for (const HashFilter::HashKind& kind : HashFilter::kHashKinds) {
    if (p.hash & kind.bit) echo += std::string(kind.name) + " ";
  }
  console.WriteErr(echo + "\n");
}

void ApplyMaxThread(param::paramdata&, wchar_t* value, Console& console) {
  if (!value) return;
  std::int64_t count = GetByteValue(value);
  if (count > 100) count = 100;
  SetMaxDownloadThread(static_cast<int>(count));
  console.PrintErr(" download thread max:%" PRId64 "\n", count);
}

void ApplySize(param::paramdata& p, wchar_t* value, Console& console) {
  if (!value) return;
  process_sizestr(value, p);
  if (p.sizefilter) console.PrintErr(" size : %" PRId64 " - %" PRId64 "\n", p.sizemin, p.sizemax);
}

void ApplyRegex(param::paramdata& p, wchar_t*, Console& console) {
  p.remote.regex = p.local.regex = true;
  console.WriteErr(" regular expression mode\n");
}

constexpr Switch kSwitches[] = {
    {L"date", true, ApplyDate},
    {L"hash", true, ApplyHash},
    {L"ignoresize", false,
     [](param::paramdata& p, wchar_t*, Console& c) {
       SetFlag(p.ignoresize, " ignore size difference\n", c);
     }},
    {L"ignoretime", false,
     [](param::paramdata& p, wchar_t*, Console& c) {
       SetFlag(p.ignoretime, " ignore time difference\n", c);
     }},
    {L"localbase", true,
     [](param::paramdata& p, wchar_t* v, Console& c) { SetText(p.local.base, v, "localbase", c); }},
    {L"locald", false,
     [](param::paramdata& p, wchar_t*, Console& c) {
       SetFlag(p.local.ignoredir, " ignore local directroy tree\n", c);
     }},
    {L"localr", false,
     [](param::paramdata& p, wchar_t*, Console& c) {
       SetFlag(p.local.recursion, " local recursion mode\n", c);
     }},
    {L"localregex", false,
     [](param::paramdata& p, wchar_t*, Console& c) {
       SetFlag(p.local.regex, " local regular expression mode\n", c);
     }},
    {L"localtarget", true,
     [](param::paramdata& p, wchar_t* v, Console& c) {
       SetText(p.local.target, v, "localtarget", c);
     }},
    {L"maxthread", true, ApplyMaxThread},
    {L"regex", false, ApplyRegex},
    {L"regular", false, ApplyRegex},
    {L"remotebase", true,
     [](param::paramdata& p, wchar_t* v, Console& c) {
       SetText(p.remote.base, v, "remotebase", c);
     }},
    {L"remoted", false,
     [](param::paramdata& p, wchar_t*, Console& c) {
       SetFlag(p.remote.ignoredir, " ignore remote directroy tree\n", c);
     }},
    {L"remoter", false,
     [](param::paramdata& p, wchar_t*, Console& c) {
       SetFlag(p.remote.recursion, " remote recursion mode\n", c);
     }},
    {L"remoteregex", false,
     [](param::paramdata& p, wchar_t*, Console& c) {
       SetFlag(p.remote.regex, " remote regular expression mode\n", c);
     }},
    {L"remotetarget", true,
     [](param::paramdata& p, wchar_t* v, Console& c) {
       SetText(p.remote.target, v, "remotetarget", c);
     }},
    {L"size", true, ApplySize},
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

FirstLetterResult ApplyFirstLetter(param::paramdata& p, wchar_t letter, Console& console) {
  switch (std::towlower(letter)) {
    case L'?':
      return FirstLetterResult::help;
    case L'd':
      p.remote.ignoredir = p.local.ignoredir = true;
      console.WriteErr(" ignore directroy tree\n");
      return FirstLetterResult::applied;
    case L'r':
      p.remote.recursion = p.local.recursion = true;
      console.WriteErr(" recursion mode\n");
      return FirstLetterResult::applied;
    case L'v':
      p.verbose = true;
      console.WriteErr(" verbose output\n");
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

void EchoMode(const param::paramdata& p, Console& console) {
  const std::string remote = " remote target:" + WideChartoUTF8(p.remote.target) + "\n";
  const std::string local = " local target:" + WideChartoUTF8(p.local.target) + "\n";
  switch (p.mode) {
    case param::diff:
      console.WriteErr(" diff mode \n" + remote + local);
      break;
    case param::local:
      console.WriteErr(" local list mode \n" + local);
      break;
    case param::list:
      console.WriteErr(" remote list mode \n" + remote);
      break;
    case param::none:
      break;
  }
}

}  // namespace

std::optional<int> ParseCommandLine(int argc, wchar_t** argv, param::paramdata& param,
                                    Console& console) {
  if (argc < 2 || (param.mode = ReadModeWord(argv[1])) == param::none) {
    printusage(param::none, console);
    return 1;
  }
  for (int i = 2; i < argc; ++i) {
    const std::wstring_view arg = argv[i];
    if (arg.empty()) continue;
    if (!IsSwitch(arg)) {
      std::wstring* slot = FreeTargetSlot(param);
      if (!slot) {
        console.WriteErr("illegal argument\n");
        printusage(param.mode, console);
        return 1;
      }
      *slot = arg;
      continue;
    }
    const std::wstring_view name = arg.substr(1);
    if (const Switch* s = FindSwitch(name)) {
      wchar_t* value = nullptr;
      if (s->takes_value && i + 1 < argc) value = argv[++i];
      s->apply(param, value, console);
    } else if (EqualsIgnoringCase(name, kHelp) ||
               (!name.empty() &&
                ApplyFirstLetter(param, name[0], console) == FirstLetterResult::help)) {
      printusage(param.mode, console);
      return 0;
    }
  }
  if (!HasNeededTargets(param)) {
    printusage(param.mode, console);
    return 1;
  }
  EchoMode(param, console);
  return std::nullopt;
}
