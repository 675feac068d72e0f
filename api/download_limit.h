// The process-wide limit of parallel connections that one download may use.
#pragma once

#include "api/export.h"

// Upper limit of download workers; 10 until SetMaxDownloadThread changes it. Read once when a
// download starts, so it is set before downloads run; it is not locked.
extern KUMULO_EXPORT int maxdownloadthread;

// Stores `thread` as the limit without any check; may be called before any API object exists.
KUMULO_EXPORT void SetMaxDownloadThread(int thread);
