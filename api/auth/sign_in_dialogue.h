// The console side of the sign-in's confirmation: showing the service's question and reading the
// user's answer by number. Internal to the library; the streams are the caller's.
#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// The first h1 heading on a line of its own, the first h2 heading after a tab, and each item of
// the first list after two tabs and "* ".
void ShowConfirmation(const std::string& page, std::ostream& out);

// Each choice as its number from 1, ") " and its text.
void ShowChoices(const std::vector<std::string>& choices, std::ostream& out);

// Asks "please select >" until a line starts with a number from 1 to `count`, discarding the rest
// of each line. nullopt when the input ends first.
std::optional<std::size_t> AskChoice(std::size_t count, std::istream& in, std::ostream& out);
