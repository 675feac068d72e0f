#include <algorithm>

#include "api/json.h"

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
