// Wildcard patterns: "*" stands for any run of characters and "?" for any one character, line
// terminators and backslashes included; every other character stands for itself.
#pragma once

#include <string_view>

enum class LetterCase { matters, ignored };

// Whether `pattern` matches the whole of `text`. Backtracks only to the last "*" seen, so the
// work is at most the product of the two lengths, never exponential. With LetterCase::ignored
// letters are compared after folding by Unicode's rules, as the file systems that ignore case do.
bool WildcardMatch(std::wstring_view pattern, std::wstring_view text,
                   LetterCase letters = LetterCase::matters);

bool HasWildcard(std::wstring_view text);
