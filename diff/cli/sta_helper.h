// Runs the API object's prepare on a thread of its own while the calling thread waits, as the
// sign-in expects: it may block for as long as the user takes.
#pragma once

#include <exception>

#include "api/client.h"

class STA_helper {
 public:
  explicit STA_helper(KumuloAPI* api) : API(api) {}

  // Runs DoWork on a new thread and joins it. Returns what prepare returned; false also when no
  // thread could be started. What prepare throws is thrown again here, on the calling thread.
  // The API object is used by that thread alone until Run returns.
  bool Run();

  // The thread's body.
  void DoWork();

 private:
  KumuloAPI* API;  // not owned
  bool Result = false;
  std::exception_ptr Failure;  // what prepare threw, for Run
};
