#include "diff/cli/sta_helper.h"

#include <system_error>
#include <thread>

bool STA_helper::Run() {
  try {
    std::thread worker(&STA_helper::DoWork, this);
    // Joining orders the thread's write of Result before the read below.
    worker.join();
  } catch (const std::system_error&) {
    return false;
  }
  if (Failure) std::rethrow_exception(Failure);
  return Result;
}

void STA_helper::DoWork() {
  // An exception must not leave a thread's body: that would end the process without a word.
  try {
    Result = API->prepare();
  } catch (...) {
    Failure = std::current_exception();
  }
}
