// Test helper of the remote side: listing entries from JSON text.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "api/client.h"
#include "diff/remote/kumulo_file_item.h"

// One listing entry, parsed from its JSON text.
inline KumuloFileItem ItemFromJson(const std::string& text) {
  const std::shared_ptr<jsonitem> entry = jsonitem::Create(text);
  const auto* object = dynamic_cast<const json_object*>(entry.get());
  if (!object) throw std::invalid_argument("not a JSON object: " + text);
  return KumuloFileItem(JsonListingEntry(*object));
}
