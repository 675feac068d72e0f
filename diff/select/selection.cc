#include "diff/select/selection.h"

#include <charconv>

#include "api/client.h"
#include "diff/report/format.h"
#include "diff/select/entry_filter.h"

namespace {

// The target's pattern is compiled after the lines that say what is searched for.
const std::wstring& EchoedPattern(Console& console, const std::wstring& pattern, bool recursion,
                                  const std::wstring& base) {
  console.WriteChatter(L"target " + pattern + L"\n");
  console.WriteChatter(recursion ? "recursion 1\n" : "recursion 0\n");
  console.WriteChatter(L"...loading " + base + L"\n");
  return pattern;
}

void AppendTime(std::string& text, const char* label, const FILETIME& time) {
  text += label;
  AppendFileTime(text, time);
  text += '\n';
}

// Built in one text and widened at once: a verbose listing makes one per entry.
std::wstring DetailText(const Found& found) {
  std::string text;
  text.reserve(128);
  text += "\nSize: ";
  char digits[24];
  text.append(digits, std::to_chars(digits, digits + sizeof digits, found.size).ptr);
  text += " (";
  text += bytestring(found.size);
  text += ')';
  AppendTime(text, "\nmTime: ", found.mtime);
  if (found.ctime) AppendTime(text, "cTime: ", *found.ctime);
  if (found.btime) AppendTime(text, "bTime: ", *found.btime);
  // Digits, units and punctuation: every character is ASCII.
  return std::wstring(text.begin(), text.end());
}

}  // namespace

Selection::Selection(const param::paramdata& param, const param::search_param& side,
                     const std::wstring& pattern, bool recursion, const std::wstring& base,
                     Console& console)
    : param_(param),
      ignoredir_(side.ignoredir),
      matcher_(EchoedPattern(console, pattern, recursion, base), side.regex),
      console_(console) {}

void Selection::Add(Found found, std::size_t index, std::vector<Entry>& entries) const {
  if (!MatchesOrReport(found) || !PassesSizeAndDateFilter(param_, found.size, found.mtime)) {
    return;
  }
  // Made where it stays: a search of a large tree adds an entry for most of what it found.
  Entry& entry = entries.emplace_back();
  if (!ignoredir_) {
    entry.listname = std::move(found.list_path);
  } else if (!found.isdir) {
    entry.listname = found.name;
  }
  entry.name = found.name;
  entry.isdir = found.isdir;
  entry.size = found.size;
  entry.mtime = found.mtime;
  if (param_.verbose) entry.detail = DetailText(found);
  entry.index = index;
}

// A search that reached its bound cannot say whether the thing belongs to the result.
bool Selection::MatchesOrReport(const Found& found) const {
  try {
    return matcher_.Matches(found.match_path);
  } catch (const RegularExpressionError& error) {
    const std::wstring shown = std::wstring(found.shown_directory) += found.shown_path;
    console_.ReportIncomplete("cannot match " + WideChartoUTF8(shown) + ": " + error.what() + "\n");
    return false;
  }
}

void Selection::WriteMatchCount(const char* label, std::size_t count) const {
  console_.WriteChatter(std::string(label) + " match " + std::to_string(count) + "\n");
}
