#include "diff/select/regular_expression.h"

#define PCRE2_CODE_UNIT_WIDTH 32
#include <pcre2.h>

#include <cstdint>
#include <new>

namespace {

// One code point is one 32-bit code unit, so a wide string is the engine's text as it stands.
static_assert(sizeof(wchar_t) == sizeof(PCRE2_UCHAR));

PCRE2_SPTR Units(const wchar_t* text) { return reinterpret_cast<PCRE2_SPTR>(text); }

// Without (*UTF) a surrogate is a character like any other: the escaped bytes of local names that
// are not UTF-8 are searched as they are, not refused as ill-formed text.
constexpr std::uint32_t kOptions = PCRE2_DOLLAR_ENDONLY | PCRE2_ALT_BSUX |
                                   PCRE2_MATCH_UNSET_BACKREF | PCRE2_ALLOW_EMPTY_CLASS |
                                   PCRE2_NEVER_UTF;

// The compiled JIT code runs on a stack of its own, grown on demand up to this size.
constexpr std::size_t kJitStackStart = 32 << 10;
constexpr std::size_t kJitStackMax = 4 << 20;

std::string ErrorText(int code) {
  PCRE2_UCHAR message[256];
  const int length = pcre2_get_error_message(code, message, sizeof message / sizeof message[0]);
  std::string text;
  for (int i = 0; i < length; ++i) text.push_back(static_cast<char>(message[i]));  // ASCII
  return text;
}

}  // namespace

struct RegularExpression::Compiled {
  pcre2_code* code = nullptr;
  pcre2_match_data* match = nullptr;
  pcre2_match_context* context = nullptr;
  pcre2_jit_stack* jit_stack = nullptr;
  ~Compiled() {
    pcre2_jit_stack_free(jit_stack);
    pcre2_match_context_free(context);
    pcre2_match_data_free(match);
    pcre2_code_free(code);
  }
};

RegularExpression::RegularExpression(const std::wstring& pattern)
    : compiled_(std::make_unique<Compiled>()) {
  pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
  pcre2_set_newline(context, PCRE2_NEWLINE_ANY);
  int error = 0;
  PCRE2_SIZE offset = 0;
  compiled_->code =
      pcre2_compile(Units(pattern.data()), pattern.size(), kOptions, &error, &offset, context);
  pcre2_compile_context_free(context);
  if (!compiled_->code) {
    throw RegularExpressionError(ErrorText(error) + " at character " + std::to_string(offset));
  }
  compiled_->match = pcre2_match_data_create(1, nullptr);
  compiled_->context = pcre2_match_context_create(nullptr);
  // Where the machine does not allow compiled code the interpreter runs instead, slower but alike.
  if (pcre2_jit_compile(compiled_->code, PCRE2_JIT_COMPLETE) == 0) {
    compiled_->jit_stack = pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr);
    pcre2_jit_stack_assign(compiled_->context, nullptr, compiled_->jit_stack);
  }
  if (!compiled_->match || !compiled_->context) throw std::bad_alloc();
}

RegularExpression::~RegularExpression() = default;
RegularExpression::RegularExpression(RegularExpression&&) noexcept = default;
RegularExpression& RegularExpression::operator=(RegularExpression&&) noexcept = default;

bool RegularExpression::Search(std::wstring_view text) const {
  static constexpr wchar_t kEmpty[] = L"";
  const wchar_t* units = text.empty() ? kEmpty : text.data();
  const int result = pcre2_match(compiled_->code, Units(units), text.size(), 0, 0, compiled_->match,
                                 compiled_->context);
  if (result >= 0) return true;
  if (result == PCRE2_ERROR_NOMATCH) return false;
  throw RegularExpressionError(ErrorText(result));
}
