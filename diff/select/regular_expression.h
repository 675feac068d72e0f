// Regular expressions of /regular targets: the ECMAScript grammar as PCRE2 reads it, compiled once
// and searched for in many texts, with a bound on the work of every search.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

// An expression that does not compile (what(): the engine's reason and where), or a search that
// reached the bound on its work (what(): the engine's reason) and so could not be decided.
class RegularExpressionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Compiled with ECMAScript's meanings where PCRE2 offers them: "$" only at the very end, "."
// matches no line terminator (LF, CR, U+2028, U+2029, and also VT, FF and U+0085), \uhhhh and
// \xhh escapes, "[]" and "[^]", and a back-reference to a group that has not matched matches the
// empty text. Every code point is one character (surrogates included). Neither compiling nor
// searching recurses on the depth of the expression: groups nested too deeply fail to compile.
// One thread at a time.
class RegularExpression {
 public:
  // Throws RegularExpressionError when `pattern` does not compile.
  explicit RegularExpression(const std::wstring& pattern);
  ~RegularExpression();
  RegularExpression(RegularExpression&&) noexcept;
  RegularExpression& operator=(RegularExpression&&) noexcept;

  // Whether the expression occurs anywhere in `text`. Throws RegularExpressionError when the
  // search needs more work or memory than the bound allows: that is no answer, not "no".
  bool Search(std::wstring_view text) const;

 private:
  struct Compiled;
  std::unique_ptr<Compiled> compiled_;
};
