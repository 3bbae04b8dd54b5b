/*
 * One mutex guards both flags, and the open flag stays set, so an arrival after open() does not
 * wait.
 */
#include "support/Gate.h"

namespace testsupport {

void Gate::arrive()
{
    std::unique_lock lock(_m);
    _arrived = true;
    _cv.wait(lock, [&] { return _open; });
}

bool Gate::arrived() const
{
    std::lock_guard lock(_m);
    return _arrived;
}

void Gate::open()
{
    std::lock_guard lock(_m);
    _open = true;
    _cv.notify_all();
}

} // namespace testsupport
