#pragma once

#include "support/FakeRuntime.h"

namespace fuzzing {

// The test runtime the targets run under, made at the first call and current
// from then on: its directories live in one temporary folder, and nothing is
// ever opened.
testsupport::FakeRuntime& runtime();

} // namespace fuzzing
