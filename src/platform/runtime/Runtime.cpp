/*
 * Keeps the state shared by all runtimes and turns changes to it into events. State is stored
 * before its event goes out, so listeners read the new value. Key presses take a separate path: a
 * sorted listener list first, then the subclass's defaultKeyAction.
 */
#include "platform/runtime/Runtime.h"

#include <algorithm>

namespace platform {

Runtime& Runtime::current()
{
    return Current<Runtime>::require("No runtime installed");
}

bool Runtime::hasCurrent()
{
    return Current<Runtime>::get() != nullptr;
}

Runtime::Runtime() = default;

Runtime::~Runtime() = default;

void Runtime::invoke(std::vector<std::string> arguments)
{
    _arguments = std::move(arguments);
    dispatchEventWith(EVENT_INVOKE, false, _arguments);
}

void Runtime::activate()
{
    // The runtime starts active, so the first event can only be a deactivation.
    if (_active) return;
    _active = true;
    dispatchEventWith(EVENT_ACTIVATE);
}

void Runtime::deactivate()
{
    if (!_active) return;
    _active = false;
    dispatchEventWith(EVENT_DEACTIVATE);
}

void Runtime::addKeyDownListener(const KeyListener& listener, int priority)
{
    if (!listener) return;
    // Removing first prevents duplicates and gives a fresh order number. With A and C at 0 and B
    // at 5 the order is B, A, C; adding A again at 0 makes it B, C, A.
    removeKeyDownListener(listener);
    _keyListeners.push_back({listener, priority, ++_keyOrder});
    std::stable_sort(_keyListeners.begin(), _keyListeners.end(), [](const KeyEntry& a, const KeyEntry& b) {
        if (a.priority != b.priority) return a.priority > b.priority;
        return a.order < b.order;
    });
}

void Runtime::removeKeyDownListener(const KeyListener& listener)
{
    _keyListeners.erase(std::remove_if(_keyListeners.begin(), _keyListeners.end(),
                                       [&](const KeyEntry& e) { return e.listener == listener; }),
                        _keyListeners.end());
}

bool Runtime::hasKeyDownListener(const KeyListener& listener) const
{
    return std::any_of(_keyListeners.begin(), _keyListeners.end(),
                       [&](const KeyEntry& e) { return e.listener == listener; });
}

bool Runtime::dispatchKeyDown(KeyEvent& event)
{
    // Same rule as events: everyone attached when the press starts is asked.
    const auto snapshot = _keyListeners;
    // The copied handles keep a listener alive even if it removes itself during the call.
    for (const auto& entry : snapshot) {
        (*entry.listener)(event);
        if (event.isPropagationStopped()) break;
    }
    // Stopping propagation alone does not cancel the default action.
    if (event.isDefaultPrevented()) return false;
    return defaultKeyAction(event);
}

} // namespace platform
