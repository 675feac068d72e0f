// An immutable wide text that copies share instead of duplicating.
#pragma once

#include <memory>
#include <string>
#include <string_view>

// A value type that reads as the text it holds; a default one holds the empty text. Copies share
// one text, so the display path of a folder costs its bytes once however many items name it as
// their parent.
class SharedText {
 public:
  SharedText() = default;
  explicit SharedText(std::shared_ptr<const std::wstring> text) : text_(std::move(text)) {}

  const std::wstring& str() const { return text_ ? *text_ : Empty(); }
  operator const std::wstring&() const { return str(); }
  bool empty() const { return str().empty(); }

  friend bool operator==(const SharedText& a, std::wstring_view b) { return a.str() == b; }

 private:
  static const std::wstring& Empty() {
    static const std::wstring empty;
    return empty;
  }

  std::shared_ptr<const std::wstring> text_;
};
