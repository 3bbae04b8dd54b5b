#pragma once

#include "platform/core/Disposable.h"
#include "platform/core/Event.h"

#include <any>
#include <map>
#include <string>
#include <vector>

namespace platform {

// String-named events with one payload, for display objects and plain objects.
//
// Rules: listeners run in the order they were attached; every listener attached
// when a dispatch starts receives it, even if an earlier listener removes it; a
// listener attached during a dispatch does not receive that event; the same
// handle attached twice to one type is kept once. An exception thrown by a
// listener reaches the code that dispatched. The dispatcher pins itself while
// it dispatches, so a listener may dispose it.
class EventDispatcher : public Disposable {
public:
    EventDispatcher() = default;
    ~EventDispatcher() override;

    void addEventListener(const std::string& type, const Listener& listener);
    void removeEventListener(const std::string& type, const Listener& listener);
    // Removes every listener of one type.
    void removeEventListeners(const std::string& type);
    // Removes every listener of every type.
    void removeEventListeners();
    bool hasEventListener(const std::string& type) const;
    // True when this object or, for bubbling events, one of its bubble parents
    // has a listener of the type.
    bool willTrigger(const std::string& type) const;

    // Dispatches to this object and, when the event bubbles, up the bubble chain.
    void dispatchEvent(Event& event);
    void dispatchEventWith(const std::string& type, bool bubbles = false, std::any data = {});

    // Drops all listeners.
    void dispose() override;

protected:
    // The next object up the bubble chain (a display object's parent).
    virtual EventDispatcher* bubbleParent() const { return nullptr; }
    // Called after a listener was attached (not for a handle that was there
    // already), for subclasses that start work only while someone listens.
    virtual void listenerAdded(const std::string& /*type*/) {}

private:
    void invokeListeners(Event& event);
    std::map<std::string, std::vector<Listener>, std::less<>> _listeners;
};

} // namespace platform
