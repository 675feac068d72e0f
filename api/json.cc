#include "api/json.h"

// Created when the library is loaded, released when it is unloaded.
const std::shared_ptr<jsonitem> null_json = std::make_shared<jsonitem>();

jsonitem::~jsonitem() = default;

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
