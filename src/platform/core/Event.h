#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string>

namespace platform {

class EventDispatcher;

// One dispatched event: a string type and one payload of any kind.
class Event {
public:
    Event(std::string type, bool bubbles = false, std::any data = {})
        : _type(std::move(type)), _bubbles(bubbles), _data(std::move(data)) {}

    const std::string& type() const { return _type; }
    bool bubbles() const { return _bubbles; }
    const std::any& data() const { return _data; }

    // The payload as T, or nullptr when it holds something else.
    template <class T>
    const T* dataAs() const { return std::any_cast<T>(&_data); }

    EventDispatcher* target() const { return _target; }
    EventDispatcher* currentTarget() const { return _currentTarget; }

    // Stops bubbling after the current object's listeners have run.
    void stopPropagation() { _stopped = true; }
    // Stops every later listener, also on the current object.
    void stopImmediatePropagation() { _stopped = _stoppedNow = true; }
    bool isPropagationStopped() const { return _stopped; }

private:
    friend class EventDispatcher;
    std::string _type;
    bool _bubbles;
    std::any _data;
    EventDispatcher* _target = nullptr;
    EventDispatcher* _currentTarget = nullptr;
    bool _stopped = false;
    bool _stoppedNow = false;
};

using ListenerFn = std::function<void(Event&)>;

// A listener is a comparable handle: keep it to remove it later. Attaching the
// same handle twice to one event keeps one attachment.
using Listener = std::shared_ptr<const ListenerFn>;

inline Listener makeListener(ListenerFn fn)
{
    return std::make_shared<const ListenerFn>(std::move(fn));
}

} // namespace platform
