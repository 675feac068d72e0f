// The debug dump of a client's last exchange. Internal; the body of HttpsClient::Print.
#pragma once

#include "api/http_client.h"

// Writes ">>>>>request>>>>>", the request line, its headers as "name: value" lines, an empty line
// and its body, then "<<<<<<Response<<<<<<" and the response the same way, to standard output,
// and flushes it. The caller's thread; nothing else may write standard output meanwhile.
void PrintExchange(const HttpsClient::request_data& request,
                   const HttpsClient::response_data& response);
