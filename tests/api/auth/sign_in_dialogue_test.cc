/*
 * Drives the console side of the confirmation step through string streams. The page's headings and
 * list are printed first, then the numbered choices, and the prompt reads lines until one starts
 * with a valid number or the input ends.
 */
#include "api/auth/sign_in_dialogue.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Items of the ordered list are left out, and a choice with empty text still takes its number.
TEST(SignInDialogue, ShowsHeadingsListAndNumberedChoices) {
  std::ostringstream out;
  ShowConfirmation(
      "<h1 id=\"a\">Confirm Account Access</h1><h2>Tool wants to:</h2>"
      "<ul><li>Read</li><li>Write</li></ul><ol><li>not this</li></ol>",
      out);
  ShowChoices({"Allow", ""}, out);
  EXPECT_EQ(out.str(),
            "Confirm Account Access\n\tTool wants to:\n\t\t* Read\n\t\t* Write\n1) Allow\n2) \n");
}

// "0\nword\n" needs three prompts: two refused lines, then one that meets the end of the input.
// The twenty-digit number is too large for 64 bits and is refused like a word.
TEST(SignInDialogue, PromptRepeatsUntilANumberInRange) {
  const struct {
    std::string input;
    std::optional<std::size_t> choice;
    int prompts;
  } cases[] = {
      {"1\n", 1, 1},
      {"2 and more text\n", 2, 1},
      {"0\n3\nallow\n-1\n2\n", 2, 5},
      {"99999999999999999999\n1\n", 1, 2},
      {"0\nword\n", std::nullopt, 3},
      {"", std::nullopt, 1},
      {"2", 2, 1},  // no line end before the input ends
  };
  for (const auto& c : cases) {
    std::istringstream in(c.input);
    std::ostringstream out;
    EXPECT_EQ(AskChoice(2, in, out), c.choice) << c.input;
    std::size_t prompts = 0;
    for (std::size_t at = 0; (at = out.str().find("please select >", at)) != std::string::npos;
         ++at)
      ++prompts;
    EXPECT_EQ(prompts, static_cast<std::size_t>(c.prompts)) << c.input;
  }
}

// With no choices the range is empty, so even 1 is refused.
TEST(SignInDialogue, NoChoicesMeansNoAnswer) {
  std::istringstream in("1\n1\n");
  std::ostringstream out;
  EXPECT_EQ(AskChoice(0, in, out), std::nullopt);
}

}  // namespace
