/*
 * Gives the sink's vtable one home by defining its virtual destructor here.
 */
#include "api/downloads.h"

DownloadSink::~DownloadSink() = default;
