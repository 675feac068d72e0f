/*
 * Prints the confirmation page's texts and numbered choices, then reads lines until one gives a
 * valid number or the input ends.
 */
#include "api/auth/sign_in_dialogue.h"

#include "api/auth/sign_in_page.h"

void ShowConfirmation(const std::string& page, std::ostream& out) {
  out << TagText(page, "h1") << "\n\t" << TagText(page, "h2") << "\n";
  for (const std::string& item : ListItems(TagText(page, "ul"))) out << "\t\t* " << item << "\n";
}

void ShowChoices(const std::vector<std::string>& choices, std::ostream& out) {
  for (std::size_t i = 0; i < choices.size(); ++i) out << i + 1 << ") " << choices[i] << "\n";
}

std::optional<std::size_t> AskChoice(std::size_t count, std::istream& in, std::ostream& out) {
  for (;;) {
    out << "please select >" << std::flush;
    long long number = 0;
    const bool is_number = static_cast<bool>(in >> number);
    // Must be read before clear() resets it; clear() in turn is needed because ignore() does
    // nothing on a failed stream. A last line "2" without a newline also sets this flag, yet is
    // accepted because the range check comes first.
    const bool ended = in.eof();
    in.clear();
    in.ignore(1024, '\n');
    if (is_number && number >= 1 && static_cast<unsigned long long>(number) <= count)
      return static_cast<std::size_t>(number);
    // Without this the prompt would repeat for ever on a closed input.
    if (ended) {
      out << std::endl;
      return std::nullopt;
    }
  }
}
