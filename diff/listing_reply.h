// The items of a folder listing as the service replies it: {"result":{"items":[entry, ...]}}.
#pragma once

#include <vector>

#include "api/client.h"
#include "diff/kumulo_file_item.h"

// The reply's entries in reply order, so that each folder is named before its content; entries
// that are not objects are skipped. The reply is this walk's own: each entry is emptied once its
// item is made, so that the memory of a large listing passes from the reply to the items instead
// of holding both at once. Main thread (the items register in the process-wide maps).
std::vector<KumuloFileItem> ItemsOfListing(jsonitem& reply);
