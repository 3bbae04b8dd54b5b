/*
 * Wraps each callback in a check of a shared flag and records where it was attached. clear()
 * lowers the flag first, which silences listeners still waiting in the snapshot of a running
 * dispatch, and then detaches the recorded ones.
 */
#include "platform/core/Subscriptions.h"

#include <algorithm>

namespace platform {

Subscriptions::Subscriptions() : _active(std::make_shared<bool>(true)) {}

Subscriptions::~Subscriptions()
{
    clear();
}

Listener Subscriptions::listen(EventDispatcher& source, const std::string& type, ListenerFn fn)
{
    // Captured weakly: once the owner is destroyed the lock fails and fn is not called.
    std::weak_ptr<bool> active = _active;
    Listener l = makeListener([active, fn = std::move(fn)](Event& e) {
        auto flag = active.lock();
        if (!flag || !*flag) return;
        fn(e);
    });
    source.addEventListener(type, l);
    _entries.push_back({source.lifeline(), &source, type, l});
    return l;
}

Listener Subscriptions::listenOnce(EventDispatcher& source, const std::string& type, ListenerFn fn)
{
    struct Once {
        ListenerFn fn;
        // Weak because the listener's function owns this Once; a strong handle would form a cycle
        // that never frees.
        std::weak_ptr<const ListenerFn> handle;
    };
    auto once = std::make_shared<Once>();
    once->fn = std::move(fn);
    // Runs only while this object is alive and not cleared (listen() sees to
    // that), and only from a dispatch of `source`, which is alive meanwhile.
    Listener l = listen(source, type, [this, once, raw = &source, type](Event& e) {
        if (!once->fn) return;
        // Taken out before anything runs: an empty fn marks it as fired.
        auto run = std::move(once->fn);
        once->fn = nullptr;
        // Detached before run(e), so fn may attach again or clear this object.
        if (auto handle = once->handle.lock()) unlisten(*raw, type, handle);
        run(e);
    });
    once->handle = l;
    return l;
}

void Subscriptions::unlisten(EventDispatcher& source, const std::string& type, const Listener& listener)
{
    source.removeEventListener(type, listener);
    _entries.erase(std::remove_if(_entries.begin(), _entries.end(),
                                  [&](const Entry& e) {
                                      return e.raw == &source && e.type == type && e.listener == listener;
                                  }),
                   _entries.end());
}

void Subscriptions::clear()
{
    *_active = false;
    // Moved out first, so the loop works on a list that nothing else can change.
    auto entries = std::move(_entries);
    _entries.clear();
    for (auto& e : entries) {
        if (auto pin = e.source.pin()) e.raw->removeEventListener(e.type, e.listener);
    }
    // Old listeners keep the lowered flag for good; a new one lets this object be used again.
    _active = std::make_shared<bool>(true);
}

} // namespace platform
