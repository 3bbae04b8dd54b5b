/*
 * Owns tasks while they run, and lets each go when it sends "complete", "stop" or "error", or when
 * Task::kill() asks for it directly. Both ways lead to removeTask(), which detaches the listener
 * and reports an empty registry. Adding is done by Task::run(), before the task attaches its own
 * end handling.
 */
#include "application/task/TaskRegistry.h"

#include "application/task/Task.h"

#include <algorithm>

namespace application::task {

TaskRegistry* TaskRegistry::current()
{
    return platform::Current<TaskRegistry>::get();
}

TaskRegistry::TaskRegistry() = default;

TaskRegistry::~TaskRegistry() = default;

bool TaskRegistry::contains(const Task& task) const
{
    return std::any_of(_entries.begin(), _entries.end(), [&](const Entry& e) { return e.task.get() == &task; });
}

void TaskRegistry::addTask(const std::shared_ptr<Task>& task)
{
    if (!task || contains(*task) || isDisposed()) return;
    // The task's dispatcher holds the listener, so a strong reference here would let the task keep
    // itself alive.
    std::weak_ptr<Task> weak = task;
    auto listener = platform::makeListener(platform::guarded(*this, [this, weak](platform::Event&) {
        if (auto t = weak.lock()) removeTask(*t);
    }));
    _entries.push_back({task, listener});
    for (const char* type : {Task::EVENT_COMPLETE, Task::EVENT_STOP, Task::EVENT_ERROR}) {
        task->addEventListener(type, listener);
    }
}

void TaskRegistry::removeTask(const Task& task)
{
    auto it = std::find_if(_entries.begin(), _entries.end(), [&](const Entry& e) { return e.task.get() == &task; });
    if (it == _entries.end()) return;
    // Moved out so that the task outlives the removal of its listeners, and the list is up to date
    // before the event below.
    Entry entry = std::move(*it);
    _entries.erase(it);
    for (const char* type : {Task::EVENT_COMPLETE, Task::EVENT_STOP, Task::EVENT_ERROR}) {
        entry.task->removeEventListener(type, entry.listener);
    }
    if (_entries.empty() && !_killing) dispatchEventWith(EVENT_TASKS_EMPTY);
}

std::vector<std::shared_ptr<Task>> TaskRegistry::snapshot() const
{
    std::vector<std::shared_ptr<Task>> out;
    out.reserve(_entries.size());
    for (const auto& e : _entries) out.push_back(e.task);
    return out;
}

void TaskRegistry::runTasks()
{
    // A task already in state "run" ignores this call.
    for (const auto& t : snapshot()) t->run();
}

void TaskRegistry::stopTasks()
{
    for (const auto& t : snapshot()) t->stop();
}

void TaskRegistry::killTasks()
{
    // Puts the earlier value back on every way out, exceptions included; a nested killTasks() thus
    // leaves the event suppressed for the outer one.
    struct Flag {
        bool& flag;
        bool before;
        ~Flag() { flag = before; }
    } killing{_killing, _killing};
    _killing = true;
    for (const auto& t : snapshot()) t->kill();
    // A task whose kill did not let it go is dropped all the same.
    for (const auto& t : snapshot()) removeTask(*t);
}

void TaskRegistry::dispose()
{
    if (isDisposed()) return;
    killTasks();
    _current.leave();
    platform::EventDispatcher::dispose();
}

} // namespace application::task
