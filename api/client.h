// KumuloDLL: the client library of the cloud storage service. Programs include this header only.
#pragma once

#include "api/download_limit.h"
#include "api/downloads.h"
#include "api/http_client.h"
#include "api/json.h"
#include "api/kumulo_api.h"
#include "api/text.h"
