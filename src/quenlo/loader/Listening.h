#pragma once

#include "platform/core/Disposable.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Subscriptions.h"

#include <string>
#include <utility>

namespace quenlo::loader {

// Listens through `subscriptions` with a callback that pins `owner` for its
// length and is skipped once the owner is disposed. The library's objects
// drop each other from inside their reports (a batch resets itself, and so
// lets go of its workers and their downloaders, from inside the last
// worker's report), so a handler that goes on after sending an event must
// not find its own object gone.
inline platform::Listener listenPinned(platform::Subscriptions& subscriptions, const platform::Disposable& owner,
                                       platform::EventDispatcher& source, const std::string& type,
                                       platform::ListenerFn fn)
{
    return subscriptions.listen(source, type, platform::guarded(owner, std::move(fn)));
}

} // namespace quenlo::loader
