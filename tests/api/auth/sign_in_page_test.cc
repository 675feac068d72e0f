/*
 * Checks how the sign-in pages are read as plain text, without an HTML parser. The first form is
 * cut out of the page, its inputs are scanned, and the fields to post are built from them;
 * headings and list items are taken from the page for display. The last test covers the redirects,
 * from which the authorization code is read.
 */
#include "api/auth/sign_in_page.h"

#include <gtest/gtest.h>

namespace {

// Holds the awkward parts on purpose: escaped ampersands, an input without a name, attributes on
// the heading and list tags, and a second form that must be ignored.
const char kConfirmPage[] =
    "<html><body><h1 class=\"t\">Confirm Account Access</h1>\n"
    "<h2>App &amp; Co wants to:</h2>\n"
    "<ul class=\"x\"><li>Read your files</li>\n<li>Change them</li></ul>\n"
    "<form method=\"post\" action=\"/elsewhere\">\n"
    "<input type=\"hidden\" name=\"state\" value=\"a&amp;b\" />\n"
    "<input type=\"submit\" name=\"allow\" value=\"Allow\" />\n"
    "<input type=\"hidden\" value=\"nameless\" />\n"
    "<input type=\"submit\" name=\"deny\" value=\"Deny\" />\n"
    "</form><form><input name=\"other\" value=\"2\" /></form></body></html>";

// The cut keeps the opening tag and drops "</form>". A form that is not closed runs to the end of
// the page, and a page without one gives no value, which differs from an empty form.
TEST(SignInPage, FormRunsFromFirstFormToItsEndOrThePageEnd) {
  EXPECT_EQ(*CutForm("x<form a>in</form>y<form>z</form>"), "<form a>in");
  EXPECT_EQ(*CutForm("x<form a>in"), "<form a>in");
  EXPECT_FALSE(CutForm("<html>no form</html>").has_value());
}

// Entities stay as written, so "a&amp;b" is not turned into "a&b". The input without a name is
// scanned but yields no field, and the second form's "other" does not appear.
TEST(SignInPage, InputsAreScannedAsTextAndNotDecoded) {
  const std::vector<FormInput> inputs = ScanInputs(*CutForm(kConfirmPage));
  ASSERT_EQ(inputs.size(), 4u);
  EXPECT_EQ(inputs[0].name, "state");
  EXPECT_EQ(inputs[0].value, "a&amp;b");
  EXPECT_FALSE(inputs[0].IsSubmit());
  EXPECT_TRUE(inputs[1].IsSubmit());
  EXPECT_EQ(inputs[2].name, "");
  // The element text stops just before "/>".
  EXPECT_EQ(inputs[3].element, "<input type=\"submit\" name=\"deny\" value=\"Deny\" ");
  const std::map<std::string, std::string> fields = FormFields(inputs);
  EXPECT_EQ(fields, (std::map<std::string, std::string>{
                        {"allow", "Allow"}, {"deny", "Deny"}, {"state", "a&amp;b"}}));
}

// Attribute order does not matter, and a missing value reads as empty. Inputs that share a name
// are both kept by the scan, in page order.
TEST(SignInPage, InputEdgeCases) {
  const struct {
    std::string form;
    std::vector<std::pair<std::string, std::string>> inputs;  // name, value
  } cases[] = {
      {"<form><input name=\"a\">", {{"a", ""}}},  // no "/>": to the end
      {"<form><input name=\"a\" value=\"1\"/><input name=\"a\" value=\"2\"/>",
       {{"a", "1"}, {"a", "2"}}},
      {"<form><input value=\"v\" name=\"n\"/>", {{"n", "v"}}},
      {"<form><input name=\"n\" value=\"\"/>", {{"n", ""}}},
      {"<form>no inputs", {}},
  };
  for (const auto& c : cases) {
    const std::vector<FormInput> inputs = ScanInputs(c.form);
    ASSERT_EQ(inputs.size(), c.inputs.size()) << c.form;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      EXPECT_EQ(inputs[i].name, c.inputs[i].first) << c.form;
      EXPECT_EQ(inputs[i].value, c.inputs[i].second) << c.form;
    }
  }
  // When the fields become a map, the later of two equal names wins: "1" is replaced by "2".
  EXPECT_EQ(FormFields(ScanInputs(cases[1].form)).at("a"), "2");
}

// The buttons together become one field: choosing "Allow" posts deny=Allow, because "deny" is the
// name of the last button, and "allow" is not posted. Hidden fields go along unchanged. A button
// without a name is still offered as a choice but adds no field.
TEST(SignInPage, ConfirmationPostsTheChosenValueUnderTheLastButtonsName) {
  const std::vector<FormInput> inputs = ScanInputs(*CutForm(kConfirmPage));
  EXPECT_EQ(SubmitChoices(inputs), (std::vector<std::string>{"Allow", "Deny"}));
  EXPECT_EQ(ConfirmationFields(inputs, "Allow"),
            (std::map<std::string, std::string>{{"deny", "Allow"}, {"state", "a&amp;b"}}));
  const std::vector<FormInput> unnamed = ScanInputs("<form><input type=\"submit\" value=\"Go\"/>");
  EXPECT_EQ(SubmitChoices(unnamed), std::vector<std::string>{"Go"});
  EXPECT_TRUE(ConfirmationFields(unnamed, "Go").empty());
}

// The text of the "ul" tag still contains its "li" tags, which is what the list scan takes as
// input. A tag that is not closed counts as absent, so half a heading or item is not shown.
TEST(SignInPage, HeadingsAndListItems) {
  EXPECT_EQ(TagText(kConfirmPage, "h1"), "Confirm Account Access");
  EXPECT_EQ(TagText(kConfirmPage, "h2"), "App &amp; Co wants to:");
  EXPECT_EQ(ListItems(TagText(kConfirmPage, "ul")),
            (std::vector<std::string>{"Read your files", "Change them"}));
  EXPECT_EQ(TagText("<h1>unclosed", "h1"), "");
  EXPECT_EQ(TagText("no heading", "h1"), "");
  EXPECT_TRUE(ListItems("<li>open").empty());
}

TEST(SignInPage, RedirectLocations) {
  EXPECT_EQ(WithSecureScheme("http://h:1/a?u=http://x"), "https://h:1/a?u=http://x");
  EXPECT_EQ(WithSecureScheme("/relative?x=1"), "/relative?x=1");
  const std::pair<std::string, std::optional<std::string>> codes[] = {
      {"https://h/v1/oauth2/accessing?authorization_code=c0de", "c0de"},
      {"https://h/accessing?a=1&authorization_code=c0de&state=x%20y", "c0de&state=x%20y"},
      {"https://h/accessing?authorization_code=", ""},
      {"https://h/accessing?error=access_denied", std::nullopt},
  };
  for (const auto& [location, code] : codes) EXPECT_EQ(CodeInLocation(location), code) << location;
}

}  // namespace
