// JSON values of the service's replies, and the reader that builds them.
//
// `jsonitem::Create` turns a text into a tree of reference-counted items. Reading is forgiving:
// the reader stops quietly at the first character it does not expect and keeps what it read up
// to there; a missing member, an index out of range or a read of the wrong kind gives the shared
// null item `null_json` or a neutral value (empty text, 0, false), never an error.
//
// Ownership: every item is held by std::shared_ptr; a container shares its children with its
// copies, and releasing the last reference to a tree releases every item in it, however deeply
// nested, without deep recursion. The reader makes the scalars of one container in one
// allocation per kind, so a scalar that is still referenced keeps that allocation alive.
// Threads: a finished tree may be read from several threads at once; items carry no locks and
// must not be changed while others read them. Separate texts may be read on separate threads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "api/export.h"

class JsonReader;

// The plain item: null, true, false, or any text that is not recognised. The base of every kind.
class KUMULO_EXPORT jsonitem {
 public:
  jsonitem() = default;
  jsonitem(const jsonitem&) = default;
  jsonitem& operator=(const jsonitem&) = default;
  virtual ~jsonitem();

  // Reads a whole reply body, or the text of one value. Never fails: text that is empty, all
  // whitespace or not recognised gives a plain item of type 0. Whitespace around a scalar is
  // ignored, and so is whatever follows the value.
  static std::shared_ptr<jsonitem> Create(std::string str);

  // Element `index` of an array; `null_json` for every other kind and for an index out of range.
  virtual std::shared_ptr<jsonitem> operator[](int index) const;
  // The member under `key` (raw bytes) of an object; `null_json` otherwise. Adds nothing.
  virtual std::shared_ptr<jsonitem> operator[](const std::string& key) const;
  // Members of an object, elements of an array; 1 for every other kind.
  virtual uint64_t size() const;
  // The decoded text of a string; empty for every other kind.
  virtual std::wstring GetString() const;
  // The number; 0.0 for every other kind. Beyond the range of a double: plus or minus infinity.
  virtual double GetDouble() const;
  // The integer read from the start of a number's text (so 1.9 and 1e3 give 1); 0 for every
  // other kind. Beyond the range of 64 bits it saturates at the nearest limit.
  virtual int64_t GetInteger() const;
  // True only for the item read from the text true.
  bool GetBool() const;

  // Kind code: 0 null or unrecognised, 1 string, 2 number, 3 true or false, 4 object or array.
  int32_t type = 0;

 protected:
  friend class JsonReader;

  // Releases the items in `pending` and, without recursion, every descendant that only they hold.
  static void ReleaseWithoutRecursion(std::vector<std::shared_ptr<jsonitem>>& pending);
  // Whether dropping `child` would release items that have children of their own.
  static bool IsDeepChild(const std::shared_ptr<jsonitem>& child);
  // Whether this item holds children (a non-empty object or array).
  virtual bool HasChildren() const;
  // Hands every child over to `pending`, leaving this item empty.
  virtual void MoveChildrenTo(std::vector<std::shared_ptr<jsonitem>>& pending);

 private:
  bool is_true_ = false;
};

// The shared null item that every failed lookup returns. Callers must not change it.
KUMULO_EXPORT extern const std::shared_ptr<jsonitem> null_json;

// Reads a reply body where it lies, as jsonitem::Create reads a copy of it: a large reply is not
// held twice while it is read. A body that ends inside an object or array is a reply cut short,
// not a smaller answer: nullptr, as for a failed request.
KUMULO_EXPORT std::shared_ptr<jsonitem> ReadJsonBody(const std::vector<char>& body);

// A string. It keeps its text as written between the quotes and decodes it when read.
class KUMULO_EXPORT json_string : public jsonitem {
 public:
  // The decoded text: escapes replaced, other bytes decoded from UTF-8 (ill-formed parts become
  // U+FFFD), a surrogate pair written as two \u escapes joined into one code point, and a lone
  // surrogate kept as it is. An unknown escape, or a \u without four hexadecimal digits before
  // the closing quote, gives an empty string.
  std::wstring GetString() const override;

 protected:
  friend class JsonReader;
  bool terminated = false;  // a closing quote ended `content` (else the end of the text did)
  std::string content;      // the bytes between the quotes, escapes as written
};

// A number, read from the longest prefix of its text that forms a decimal number.
class KUMULO_EXPORT json_number : public jsonitem {
 public:
  double GetDouble() const override;
  int64_t GetInteger() const override;

 protected:
  friend class JsonReader;
  double value = 0.0;
  int64_t integer = 0;
};

// An object: members ordered by the bytes of their keys, each key once (the last one read wins).
class KUMULO_EXPORT json_object : public jsonitem {
 public:
  using member = std::pair<std::string, std::shared_ptr<jsonitem>>;
  using const_iterator = std::vector<member>::const_iterator;

  json_object() = default;
  json_object(const json_object&) = default;
  json_object& operator=(const json_object& other);
  ~json_object() override;

  using jsonitem::operator[];
  std::shared_ptr<jsonitem> operator[](const std::string& key) const override;
  uint64_t size() const override;
  const_iterator begin() const { return members.begin(); }
  const_iterator end() const { return members.end(); }

 protected:
  friend class JsonReader;
  bool HasChildren() const override;
  void MoveChildrenTo(std::vector<std::shared_ptr<jsonitem>>& pending) override;

  std::vector<member> members;  // sorted by key bytes
};

// An array: elements in text order.
class KUMULO_EXPORT json_array : public jsonitem {
 public:
  json_array() = default;
  json_array(const json_array&) = default;
  json_array& operator=(const json_array& other);
  ~json_array() override;

  using jsonitem::operator[];
  std::shared_ptr<jsonitem> operator[](int index) const override;
  uint64_t size() const override;

 protected:
  friend class JsonReader;
  bool HasChildren() const override;
  void MoveChildrenTo(std::vector<std::shared_ptr<jsonitem>>& pending) override;

  std::vector<std::shared_ptr<jsonitem>> elements;
};
