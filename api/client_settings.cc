#include "api/client_settings.h"

// The constructors that take settings are not part of the exported interface; these functions,
// friends of the classes, are the library's one way to reach them.

std::unique_ptr<KumuloAPI> MakeKumuloAPI(ClientSettings settings) {
  return std::unique_ptr<KumuloAPI>(new KumuloAPI(settings));
}

std::unique_ptr<HttpsClient> MakeHttpsClient(const ClientSettings& settings) {
  return std::unique_ptr<HttpsClient>(new HttpsClient(settings));
}
