#pragma once

#include "platform/core/Current.h"
#include "platform/core/EventDispatcher.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace application::task {

class Task;

// The tasks that are running, held until each completes, fails, stops or is
// killed; "TASKS-EMPTY" follows when the last one leaves. The application
// object owns one; running a task registers it with the current registry.
class TaskRegistry : public platform::EventDispatcher {
public:
    static constexpr const char* EVENT_TASKS_EMPTY = "TASKS-EMPTY";

    // The registry that running tasks join: the newest one that is neither
    // disposed nor destroyed; none when there is no such registry.
    static TaskRegistry* current();

    TaskRegistry();
    ~TaskRegistry() override;

    // Registers a task once and listens for its "complete", "stop" and "error".
    void addTask(const std::shared_ptr<Task>& task);
    // Lets a task go; "TASKS-EMPTY" when it was the last (not within killTasks).
    void removeTask(const Task& task);

    bool hasTasks() const { return !_entries.empty(); }
    std::size_t size() const { return _entries.size(); }
    bool contains(const Task& task) const;

    // Each walks over a snapshot, since stopping or killing a task removes it.
    void runTasks();
    void stopTasks();
    // Kills every task and empties the registry without "TASKS-EMPTY".
    void killTasks();

    // Kills every task and stops being current.
    void dispose() override;

private:
    struct Entry {
        std::shared_ptr<Task> task;
        platform::Listener listener;
    };
    std::vector<std::shared_ptr<Task>> snapshot() const;

    std::vector<Entry> _entries;
    bool _killing = false;
    platform::Current<TaskRegistry> _current{*this};
};

} // namespace application::task
