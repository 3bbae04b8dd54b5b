#pragma once

#include "platform/core/EventDispatcher.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

// The listeners an object attached to other dispatchers, removed together in
// the object's dispose(). Once cleared, none of them runs again, not even for
// a dispatch that was already under way when the owner went.
class Subscriptions {
public:
    Subscriptions();
    Subscriptions(const Subscriptions&) = delete;
    Subscriptions& operator=(const Subscriptions&) = delete;
    ~Subscriptions();

    // Attaches fn to source for type and returns the handle that was attached.
    Listener listen(EventDispatcher& source, const std::string& type, ListenerFn fn);
    // The same for one event only: the first one of the type that reaches the
    // listener detaches it, then runs fn. Dispatches already under way then
    // (a dispatch from inside another) do not run fn a second time. The
    // handle can be given to unlisten() while it has not fired.
    Listener listenOnce(EventDispatcher& source, const std::string& type, ListenerFn fn);
    // Detaches one listener made by listen().
    void unlisten(EventDispatcher& source, const std::string& type, const Listener& listener);
    // Detaches and disables every listener made by listen().
    void clear();
    bool empty() const { return _entries.empty(); }

private:
    struct Entry {
        Disposable::Lifeline source;
        EventDispatcher* raw;
        std::string type;
        Listener listener;
    };
    std::vector<Entry> _entries;
    std::shared_ptr<bool> _active;
};

} // namespace platform
