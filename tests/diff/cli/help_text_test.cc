// The help page against what the program knows: every switch of the command line and every digest
// name is documented, and every switch the page documents is one.
#include "diff/cli/help_text.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "api/client.h"
#include "diff/cli/command_line.h"
#include "diff/hash/hash_kind.h"
#include "tests/support/test_run.h"

namespace {

// The switch terms of the page: lines "  /name..." in its SWITCHES section.
std::vector<std::string> DocumentedSwitches() {
  const std::string text(kHelpText);
  const std::size_t start = text.find("\nSWITCHES\n");
  const std::size_t end = text.find("\nOUTPUT\n");
  const std::string section = text.substr(start, end - start);
  std::vector<std::string> names;
  const std::regex term("\n  /([a-z?]+)");
  for (std::sregex_iterator it(section.begin(), section.end(), term), stop; it != stop; ++it) {
    names.push_back((*it)[1]);
  }
  const std::regex other_forms("\n  /[a-z?]+(?: [A-Z-]+)?, /([a-z]+)");
  for (std::sregex_iterator it(section.begin(), section.end(), other_forms), stop; it != stop;
       ++it) {
    names.push_back((*it)[1]);
  }
  return names;
}

TEST(HelpText, DocumentsEverySwitchAndOnlySwitches) {
  const std::vector<std::string> documented = DocumentedSwitches();
  for (const std::wstring_view name : SwitchNames()) {
    const std::string text = WideChartoUTF8(std::wstring(name));
    EXPECT_NE(std::find(documented.begin(), documented.end(), text), documented.end()) << text;
  }
  for (const std::string& name : documented) {
    std::wstring switch_argument = L"/" + UTF8toWideChar(name);
    // Last, so that a switch that takes a value gets none.
    std::vector<std::wstring> args = {L"kumulodiff", L"local", L"t",
                                      L"/hash",      L"md5",   switch_argument};
    std::vector<wchar_t*> argv;
    for (std::wstring& arg : args) argv.push_back(arg.data());
    param::paramdata p;
    kumulo_test::TestRun test;
    ParseCommandLine(static_cast<int>(argv.size()), argv.data(), p, test.run.console);
    // A switch never takes the target slot that "t" holds, which a path would.
    EXPECT_EQ(test.Err().find("illegal argument"), std::string::npos) << name;
  }
}

TEST(HelpText, ListsEveryDigestName) {
  std::string names;
  for (const HashFilter::HashKind& kind : HashFilter::kHashKinds) {
    names += (names.empty() ? "" : ", ") + WideChartoUTF8(kind.lower);
  }
  std::string text(kHelpText);
  // The page is wrapped: compare its words.
  text = std::regex_replace(text, std::regex("\\s+"), " ");
  EXPECT_NE(text.find(": " + names + "."), std::string::npos) << names;
  EXPECT_NE(text.find("(known: " + names + ")"), std::string::npos) << names;
}

TEST(HelpText, FitsATerminalOfEightyColumns) {
  const std::string text(kHelpText);
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    EXPECT_LT(end - start, 80u) << text.substr(start, end - start);
  }
  EXPECT_EQ(start, text.size());  // every line ends with a line feed
}

}  // namespace
