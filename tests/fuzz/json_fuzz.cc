// Feeds arbitrary bytes to the JSON reader and walks the whole tree with every read, checking
// what must hold for any text: lookups find each member and element they list, keys are in
// order and unique, and copies share their children.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "api/json.h"
#include "api/text.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

void WalkObject(const json_object& object, std::vector<std::shared_ptr<jsonitem>>& pending) {
  const json_object copy = object;
  const std::string* previous = nullptr;
  for (const auto& [key, child] : object) {
    Check(previous == nullptr || *previous < key);
    Check(object[key] == child && copy[key] == child);
    previous = &key;
    pending.push_back(child);
  }
}

void WalkArray(const json_array& array, std::vector<std::shared_ptr<jsonitem>>& pending) {
  const int count = static_cast<int>(array.size());
  Check(array[count] == null_json && array[-1] == null_json);
  for (int i = 0; i < count; ++i) pending.push_back(array[i]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::shared_ptr<jsonitem>> pending{
      jsonitem::Create(std::string(reinterpret_cast<const char*>(data), size))};
  while (!pending.empty()) {
    const std::shared_ptr<jsonitem> item = pending.back();
    pending.pop_back();
    Check(item != nullptr);
    WideChartoUTF8(item->GetString());
    (void)item->GetDouble();
    (void)item->GetInteger();
    Check(!item->GetBool() || item->type == 3);
    if (const auto* object = dynamic_cast<const json_object*>(item.get())) {
      Check(object->size() == static_cast<uint64_t>(object->end() - object->begin()));
      WalkObject(*object, pending);
    } else if (const auto* array = dynamic_cast<const json_array*>(item.get())) {
      WalkArray(*array, pending);
    } else {
      Check(item->size() == 1 && (*item)[0] == null_json && (*item)["a"] == null_json);
    }
  }
  return 0;
}
