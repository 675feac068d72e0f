/*
 * Defines the process-wide download limit and its setter, a plain store.
 */
#include "api/download_limit.h"

int maxdownloadthread = 10;

void SetMaxDownloadThread(int thread) { maxdownloadthread = thread; }
