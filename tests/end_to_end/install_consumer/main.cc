// A program outside the project, built against the installed library. Without arguments it reads
// a reply with the JSON types, converts its text and sets the worker limit; with one it also
// makes the API object, which connects to the service, so the test runs it without.
#include <iostream>

#include "api/client.h"

int main(int argc, char**) {
  SetMaxDownloadThread(4);
  const std::shared_ptr<jsonitem> reply =
      jsonitem::Create(R"({"result": {"name": "Gr\u00fc\u00dfe"}})");
  std::cout << WideChartoUTF8((*(*reply)["result"])["name"]->GetString()) << " "
            << maxdownloadthread << "\n";
  if (argc > 1) {
    KumuloAPI api;
    return api.prepare() ? 0 : 1;
  }
}
