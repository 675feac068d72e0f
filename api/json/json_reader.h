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
  // After Read: the text ended while an object or array was still open, as a reply cut short
  // does. What was read up to there is in the tree all the same.
  bool RanOut() const { return ran_out_; }

 private:
  struct Frame {
    jsonitem* container;
    size_t first_child;  // index in children_ of this container's first child
    bool object;
  };
  enum class Kind { kContainer, kString, kNumber, kTrue, kFalse, kPlain };
  // A child read but not made yet. A container is made when it opens; the scalars of one
  // container are made together when it closes, once it is known which of them it keeps.
  struct Child {
    std::string_view key;                 // empty for elements of arrays
    std::string_view text;                // a scalar's text; a string's is between the quotes
    std::shared_ptr<jsonitem> container;  // set for objects and arrays
    Kind kind = Kind::kPlain;
    bool terminated = false;  // a string's closing quote ended `text`
  };
  class ScalarBatch;
  // How many elements of an array are read before they are made.
  static constexpr size_t kElementBatch = 4096;
  enum class Step { kScalarRead, kContainerOpened, kEnded };

  void ReadOpenContainers();
  Step ReadMember(bool object);
  bool ReadKey(std::string_view& key);
  std::shared_ptr<jsonitem> OpenContainer();
  void CloseContainer();
  // Makes the children of `frame` read so far and hands them to its container.
  void MakeChildren(const Frame& frame);
  void SkipWhitespace();
  static void KeepLastOfEachKey(std::vector<const Child*>& members);

  // Describes the scalar with the (whitespace-trimmed) text of a value.
  static Child ScalarChild(std::string_view key, std::string_view text);
  static Child StringChild(std::string_view key, const char* after_quote, const char* end);

  const char* pos_;
  const char* end_;
  std::vector<Frame> frames_;
  std::vector<Child> children_;     // children of the open containers, innermost last
  std::vector<const Child*> kept_;  // the children that the container being closed keeps
  bool ran_out_ = false;
};
