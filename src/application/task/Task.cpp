#include "application/task/Task.h"

#include "application/task/TaskRegistry.h"

#include <stdexcept>

namespace application::task {

Task::Task() : _events(std::make_shared<platform::EventDispatcher>())
{
    _endHandler = platform::makeListener(platform::guarded(*this, [this](platform::Event&) {
        if (_autokill) {
            kill();
        } else {
            stop();
        }
    }));
}

Task::~Task() = default;

void Task::initializeOnce()
{
    if (_initialized) return;
    _initialized = true;
    _initialize();
}

void Task::run()
{
    if (!isRunnable()) return;
    auto self = std::static_pointer_cast<Task>(weak_from_this().lock());
    if (!self) throw std::logic_error("A task must be shared-owned to run");
    // A task made without create() gets its set-up now.
    initializeOnce();
    _state = STATE_RUN;
    if (auto* registry = TaskRegistry::current()) {
        registry->addTask(self);
        _registry = registry;
        _registryLife = registry->lifeline();
    }
    // Attached afresh, so that it runs once and after the registry and every
    // listener attached before this run.
    detachEndHandling();
    attachEndHandling();
    dispatchEventWith(EVENT_RUN);
}

void Task::stop()
{
    if (!isStopable()) return;
    detachEndHandling();
    _state = STATE_STOP;
    dispatchEventWith(EVENT_STOP);
}

void Task::kill()
{
    if (!isKillable()) return;
    // Leaving the registry may drop the last owner; stay valid until done.
    auto self = weak_from_this().lock();
    _state = STATE_KILL;
    _events->removeEventListeners();
    // A task killed while running sends nothing, so the registry is told
    // directly; otherwise it would wait for it for ever.
    leaveRegistry();
}

void Task::dispose()
{
    if (isDisposed()) return;
    kill();
    platform::Disposable::dispose();
}

void Task::leaveRegistry()
{
    auto* registry = _registry;
    _registry = nullptr;
    if (!registry) return;
    if (auto pin = _registryLife.pin()) registry->removeTask(*this);
}

void Task::attachEndHandling()
{
    _events->addEventListener(EVENT_COMPLETE, _endHandler);
    _events->addEventListener(EVENT_ERROR, _endHandler);
}

void Task::detachEndHandling()
{
    _events->removeEventListener(EVENT_COMPLETE, _endHandler);
    _events->removeEventListener(EVENT_ERROR, _endHandler);
}

void Task::addEventListener(const std::string& type, const platform::Listener& listener)
{
    _events->addEventListener(type, listener);
}

void Task::removeEventListener(const std::string& type, const platform::Listener& listener)
{
    _events->removeEventListener(type, listener);
}

void Task::removeEventListeners(const std::optional<std::string>& type)
{
    if (type) {
        _events->removeEventListeners(*type);
    } else {
        _events->removeEventListeners();
    }
}

void Task::dispatchEvent(platform::Event& event)
{
    // Listeners may drop or kill the task; it stays valid for the dispatch.
    auto self = weak_from_this().lock();
    auto events = _events;
    events->dispatchEvent(event);
}

void Task::dispatchEventWith(const std::string& type, bool bubbles, std::any data)
{
    if (!bubbles && !_events->hasEventListener(type)) return;
    platform::Event event(type, bubbles, std::move(data));
    dispatchEvent(event);
}

bool Task::hasEventListener(const std::string& type) const
{
    return _events->hasEventListener(type);
}

} // namespace application::task
