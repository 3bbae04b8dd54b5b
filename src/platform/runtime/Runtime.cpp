#include "platform/runtime/Runtime.h"

#include <algorithm>
#include <stdexcept>

namespace platform {

namespace {
Runtime* g_runtime = nullptr;
}

Runtime& Runtime::instance()
{
    if (!g_runtime) throw std::logic_error("No runtime installed");
    return *g_runtime;
}

bool Runtime::hasInstance()
{
    return g_runtime != nullptr;
}

Runtime::Runtime() : _previous(g_runtime)
{
    g_runtime = this;
}

Runtime::~Runtime()
{
    if (g_runtime == this) g_runtime = _previous;
}

void Runtime::invoke(std::vector<std::string> arguments)
{
    _arguments = std::move(arguments);
    dispatchEventWith(EVENT_INVOKE, false, _arguments);
}

void Runtime::activate()
{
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
    for (const auto& entry : snapshot) {
        (*entry.listener)(event);
        if (event.isPropagationStopped()) break;
    }
    if (event.isDefaultPrevented()) return false;
    return defaultKeyAction(event);
}

} // namespace platform
