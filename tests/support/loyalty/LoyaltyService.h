#pragma once

// The tests name the demo services' classes where they have always stood
// (with the server's, which they name beside them).
#include "support/http/HttpServer.h"
#include "services/loyalty/LoyaltyService.h"

namespace testsupport::loyalty {
using namespace ::services::loyalty;
} // namespace testsupport::loyalty
