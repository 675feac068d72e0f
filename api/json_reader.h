// The scanner behind jsonitem::Create (internal to the library).
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "api/json.h"

// Reads one text into a tree in a single pass, with an explicit stack of open containers instead
// of recursion, so neither the time nor the stack depth grows with how deeply the text nests.
// The text must outlive the reader; the tree does not refer to it. One reader per thread.
class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : pos_(text.data()), end_(text.data() + text.size()) {}

  // Reads the whole text: one value after leading whitespace, and nothing after it.
  std::shared_ptr<jsonitem> Read();

 private:
  struct Frame {
    jsonitem* container;
    size_t first_child;  // index in children_ of this container's first child
    bool object;
  };
  struct Child {
    std::string_view key;  // empty for elements of arrays
    std::shared_ptr<jsonitem> item;
  };
  enum class Step { kScalarRead, kContainerOpened, kEnded };

  void ReadOpenContainers();
  Step ReadMember(bool object);
  bool ReadKey(std::string_view& key);
  std::shared_ptr<jsonitem> OpenContainer();
  void CloseContainer();
  void SkipWhitespace();
  static void AdoptMembers(json_object& object, Child* first, Child* last);
  static void AdoptElements(json_array& array, Child* first, Child* last);

  // Scalars: the text of one value that is neither an object nor an array.
  static std::shared_ptr<jsonitem> MakeScalar(std::string_view text);
  static std::shared_ptr<jsonitem> MakeString(const char* after_quote, const char* close,
                                              bool terminated);
  static std::shared_ptr<jsonitem> MakeNumber(std::string_view text);

  const char* pos_;
  const char* end_;
  std::vector<Frame> frames_;
  std::vector<Child> children_;  // children of the open containers, innermost last
};
