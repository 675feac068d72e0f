#include "diff/sta_helper.h"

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
  return Result;
}

void STA_helper::DoWork() { Result = API->prepare(); }
