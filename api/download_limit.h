// The default limit of parallel connections that one download of an API object may use.
#pragma once

#include "api/export.h"

// The download limit that a new API object takes: 10 until SetMaxDownloadThread changes it. An
// object reads it once, when it is made, and keeps that limit for all its downloads, so it is
// set before the objects that are to use it are made; it is not locked. The one process-wide
// setting of the library, because the exported interface names it.
extern KUMULO_EXPORT int maxdownloadthread;

// Stores `thread` as the limit that API objects made from now on take, without any check (a
// value below 1 gives one worker); objects that exist keep theirs. May be called before any API
// object exists.
KUMULO_EXPORT void SetMaxDownloadThread(int thread);
