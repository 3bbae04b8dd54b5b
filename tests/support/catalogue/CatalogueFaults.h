#pragma once

// The tests name the demo services' classes where they have always stood
// (with the server's, which they name beside them).
#include "support/http/HttpServer.h"
#include "services/catalogue/CatalogueFaults.h"

namespace testsupport::catalogue {
using namespace ::services::catalogue;
} // namespace testsupport::catalogue
