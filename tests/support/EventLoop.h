#pragma once

#include <functional>

namespace testsupport {

// Runs Qt's event loop until `done` holds, for I/O that completes on its own
// (sockets, worker threads). `limitMs` is only a safety net against a hang:
// tests never wait on time to pass; timeouts in the code under test run on
// the manual clock instead. Answers whether `done` held.
bool pumpUntil(const std::function<bool()>& done, int limitMs = 10000);

// Lets Qt deliver what is already queued, without waiting.
void pumpPending();

} // namespace testsupport
