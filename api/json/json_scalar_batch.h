// How the reader makes the scalar children of one container (internal to the library).
#pragma once

#include <memory>

#include "api/json/json_reader.h"

// Makes the scalars of one container together: one allocation for its strings, one for its
// numbers, one for its other scalars. Each child handed out shares the reference count of its
// allocation, which lives while any child from it is referenced. A deep reply has few members
// per object, so this saves most of the per-item overhead of memory and time.
class JsonReader::ScalarBatch {
 public:
  // Counts the scalars among the children and allocates room for them.
  explicit ScalarBatch(const std::vector<const Child*>& children);

  // The item for `child`: its container, or its scalar made in the next free place. Call once
  // for each child given to the constructor.
  std::shared_ptr<jsonitem> Make(const Child& child);

 private:
  template <typename Item>
  struct Slots {
    std::shared_ptr<Item> first;  // the first item of the allocation
    size_t count = 0, used = 0;
    void Allocate();
    std::shared_ptr<Item> Next();
  };

  Slots<json_string> strings_;
  Slots<json_number> numbers_;
  Slots<jsonitem> plains_;
};
