#pragma once

#include "platform/core/Value.h"
#include "support/http/HttpServer.h"

#include <string>

namespace testsupport::http {

// Sets a server up from a JSON script, so that routes can be written down
// instead of coded (the kol-test-server program reads such a file):
//
//   { "directories": [ { "prefix": "/files/", "path": "site" } ],
//     "routes": [ { "method": "GET", "path": "/hello", "status": 200,
//                   "headers": { "Content-Type": "text/plain" },
//                   "body": "hi", "file": "data/x.bin",
//                   "faults": { "delayBeforeHeadMs": 5, "trickleChunk": 16,
//                               "dropAfter": 100, "stallAfter": 0,
//                               "contentLength": 9000 } } ] }
//
// Every member but "path" is optional ("method" defaults to "GET", "status"
// to 200); relative file and folder paths are taken from `baseDirectory`.
// std::invalid_argument names the first member that does not fit.
void applyRouteScript(HttpServer& server, const platform::Value& script, const std::string& baseDirectory);

} // namespace testsupport::http
