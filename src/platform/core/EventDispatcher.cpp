#include "platform/core/EventDispatcher.h"

#include <algorithm>

namespace platform {

EventDispatcher::~EventDispatcher() = default;

void EventDispatcher::addEventListener(const std::string& type, const Listener& listener)
{
    if (!listener) return;
    auto& list = _listeners[type];
    if (std::find(list.begin(), list.end(), listener) != list.end()) return;
    list.push_back(listener);
    listenerAdded(type);
}

void EventDispatcher::removeEventListener(const std::string& type, const Listener& listener)
{
    auto it = _listeners.find(type);
    if (it == _listeners.end()) return;
    auto& list = it->second;
    list.erase(std::remove(list.begin(), list.end(), listener), list.end());
    if (list.empty()) _listeners.erase(it);
}

void EventDispatcher::removeEventListeners(const std::string& type)
{
    _listeners.erase(type);
}

void EventDispatcher::removeEventListeners()
{
    _listeners.clear();
}

bool EventDispatcher::hasEventListener(const std::string& type) const
{
    auto it = _listeners.find(type);
    return it != _listeners.end() && !it->second.empty();
}

bool EventDispatcher::willTrigger(const std::string& type) const
{
    for (const EventDispatcher* d = this; d; d = d->bubbleParent()) {
        if (d->hasEventListener(type)) return true;
    }
    return false;
}

void EventDispatcher::invokeListeners(Event& event)
{
    auto it = _listeners.find(event.type());
    if (it == _listeners.end()) return;
    // The snapshot is what makes removals during the dispatch not skip anyone
    // and additions during the dispatch not receive it.
    const std::vector<Listener> snapshot = it->second;
    event._currentTarget = this;
    for (const auto& l : snapshot) {
        (*l)(event);
        if (event._stoppedNow) break;
    }
}

void EventDispatcher::dispatchEvent(Event& event)
{
    event._target = this;
    event._stopped = event._stoppedNow = false;

    if (!event.bubbles()) {
        if (!hasEventListener(event.type())) return;
        auto pin = lifeline().pin();
        invokeListeners(event);
        return;
    }

    // Fix the chain before anyone runs, and pin every member of it, so that a
    // listener that removes or disposes an object does not cut the chain short.
    struct Link {
        EventDispatcher* object;
        Lifeline life;
        std::shared_ptr<const void> pin;
    };
    std::vector<Link> chain;
    for (EventDispatcher* d = this; d; d = d->bubbleParent()) {
        chain.push_back({d, d->lifeline(), d->lifeline().pin()});
    }
    for (auto& link : chain) {
        // An object destroyed by an earlier listener (one that nobody shared)
        // is skipped rather than touched.
        if (!link.life.alive() && !link.pin) continue;
        link.object->invokeListeners(event);
        if (event._stopped) break;
    }
}

void EventDispatcher::dispatchEventWith(const std::string& type, bool bubbles, std::any data)
{
    if (!bubbles && !hasEventListener(type)) return;
    Event event(type, bubbles, std::move(data));
    dispatchEvent(event);
}

void EventDispatcher::dispose()
{
    removeEventListeners();
    Disposable::dispose();
}

} // namespace platform
