#include "platform/standard_streams.h"

#include <signal.h>
#include <unistd.h>

namespace platform {

bool IsTerminal(int descriptor) { return isatty(descriptor) == 1; }

bool StandardInputIsTerminal() { return IsTerminal(STDIN_FILENO); }

void IgnoreBrokenPipe() { signal(SIGPIPE, SIG_IGN); }

}  // namespace platform
