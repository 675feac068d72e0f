#include "api/json.h"

#include <algorithm>

#include "api/json/json_reader.h"
#include "api/json/json_string.h"

// Created when the library is loaded, released when it is unloaded.
const std::shared_ptr<jsonitem> null_json = std::make_shared<jsonitem>();

jsonitem::~jsonitem() = default;

std::shared_ptr<jsonitem> jsonitem::Create(std::string str) { return JsonReader(str).Read(); }

std::shared_ptr<jsonitem> jsonitem::operator[](int) const { return null_json; }

std::shared_ptr<jsonitem> jsonitem::operator[](const std::string&) const { return null_json; }

uint64_t jsonitem::size() const { return 1; }

std::wstring jsonitem::GetString() const { return {}; }

double jsonitem::GetDouble() const { return 0.0; }

int64_t jsonitem::GetInteger() const { return 0; }

bool jsonitem::GetBool() const { return type == 3 && is_true_; }

bool jsonitem::HasChildren() const { return false; }

void jsonitem::MoveChildrenTo(std::vector<std::shared_ptr<jsonitem>>&) {}

// A text nested a million levels deep makes a chain of a million containers; releasing it by
// the ordinary chain of destructors would recurse once per level and overflow the stack. So
// each container about to die hands its children over first, and the loop releases them one by
// one. An item that someone else still holds is only let go, never emptied.
void jsonitem::ReleaseWithoutRecursion(std::vector<std::shared_ptr<jsonitem>>& pending) {
  while (!pending.empty()) {
    std::shared_ptr<jsonitem> item = std::move(pending.back());
    pending.pop_back();
    if (item.use_count() == 1) item->MoveChildrenTo(pending);
  }
}

bool jsonitem::IsDeepChild(const std::shared_ptr<jsonitem>& child) {
  return child && child.use_count() == 1 && child->HasChildren();
}

std::wstring json_string::GetString() const { return DecodeJsonString(content, terminated); }

double json_number::GetDouble() const { return value; }

int64_t json_number::GetInteger() const { return integer; }

// A container whose children are all scalars (or held elsewhere too) is released the ordinary
// way; only one that would start a chain of destructors goes through the work list.

json_object::~json_object() {
  if (std::none_of(members.begin(), members.end(),
                   [](const member& m) { return IsDeepChild(m.second); })) {
    return;
  }
  std::vector<std::shared_ptr<jsonitem>> pending;
  MoveChildrenTo(pending);
  ReleaseWithoutRecursion(pending);
}

json_object& json_object::operator=(const json_object& other) {
  json_object copy(other);  // its destructor releases the members this object held
  jsonitem::operator=(other);
  members.swap(copy.members);
  return *this;
}

std::shared_ptr<jsonitem> json_object::operator[](const std::string& key) const {
  auto found = std::lower_bound(members.begin(), members.end(), key,
                                [](const member& m, const std::string& k) { return m.first < k; });
  if (found == members.end() || found->first != key || !found->second) return null_json;
  return found->second;
}

uint64_t json_object::size() const { return members.size(); }

bool json_object::HasChildren() const { return !members.empty(); }

void json_object::MoveChildrenTo(std::vector<std::shared_ptr<jsonitem>>& pending) {
  for (member& m : members) pending.push_back(std::move(m.second));
  members.clear();
}

json_array::~json_array() {
  if (std::none_of(elements.begin(), elements.end(), IsDeepChild)) return;
  std::vector<std::shared_ptr<jsonitem>> pending = std::move(elements);
  ReleaseWithoutRecursion(pending);
}

json_array& json_array::operator=(const json_array& other) {
  json_array copy(other);  // its destructor releases the elements this array held
  jsonitem::operator=(other);
  elements.swap(copy.elements);
  return *this;
}

std::shared_ptr<jsonitem> json_array::operator[](int index) const {
  if (index < 0 || static_cast<size_t>(index) >= elements.size() || !elements[index]) {
    return null_json;
  }
  return elements[index];
}

uint64_t json_array::size() const { return elements.size(); }

bool json_array::HasChildren() const { return !elements.empty(); }

void json_array::MoveChildrenTo(std::vector<std::shared_ptr<jsonitem>>& pending) {
  for (std::shared_ptr<jsonitem>& e : elements) pending.push_back(std::move(e));
  elements.clear();
}
