#pragma once

// Tasks that end when told, and a recorder of their events.

#include "application/task/Task.h"
#include "platform/core/EventDispatcher.h"

#include <string>
#include <utility>
#include <vector>

namespace tasktest {

using application::task::Task;
using platform::Event;
using platform::makeListener;

// A job that completes or fails when told, and logs its set-up.
class Job : public Task {
public:
    explicit Job(std::string name, bool autokill = true) : name(std::move(name)) { _autokill = autokill; }

    void complete(int result = 0) { dispatchEventWith(EVENT_COMPLETE, false, result); }
    void fail() { dispatchEventWith(EVENT_ERROR); }
    void prepareRetry() { _state = STATE_IDLE; }

    std::string name;
    int initializations = 0;
    std::string initializedWith;

protected:
    void _initialize() override
    {
        ++initializations;
        initializedWith = name;
    }
};

// Records every event of a task as "type" or "type@state".
struct Recorder {
    std::vector<std::string> log;
    platform::Listener listener;

    explicit Recorder(bool withState = false, Task* task = nullptr)
    {
        listener = makeListener([this, withState, task](Event& e) {
            log.push_back(withState && task ? e.type() + "@" + task->state() : e.type());
        });
    }
    void attach(Task& task)
    {
        for (const char* type : {Task::EVENT_RUN, Task::EVENT_STOP, Task::EVENT_COMPLETE, Task::EVENT_ERROR}) {
            task.addEventListener(type, listener);
        }
    }
};

using Log = std::vector<std::string>;

} // namespace tasktest
