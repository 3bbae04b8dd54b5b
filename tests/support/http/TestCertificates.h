#pragma once

// The tests name the demo services' classes where they have always stood.
#include "services/http/TestCertificates.h"

namespace testsupport::http {
using namespace ::services::http;
} // namespace testsupport::http
