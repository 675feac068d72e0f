// Test helpers for the remote side: listing entries from JSON text, and a fresh start for the
// process-wide path maps, which a run never clears.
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
  return KumuloFileItem(*object);
}

// Empties the four maps, as at the start of a run.
inline void ClearRemoteMaps() {
  KumuloFileItem::KumuloEncToNameList.clear();
  KumuloFileItem::KumuloNameToEncList.clear();
  KumuloFileItem::KumuloItemList.clear();
  KumuloFileItem::KumuloVagrantList.clear();
}
