#pragma once

#include "platform/core/Disposable.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Value.h"

#include <any>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace application::task {

class TaskRegistry;

// The three operations every task offers.
class ITask {
public:
    virtual ~ITask() = default;
    virtual void run() = 0;
    virtual void stop() = 0;
    virtual void kill() = 0;
};

// Base of the app's asynchronous jobs: a small state machine with string-named
// events, a result object, and what the task does with itself once it has
// completed or failed (kill itself, or only stop so that it can run again).
//
// Subclasses send "complete" (with their result), "error" and "update"
// themselves. Running registers the task with the current task registry,
// which holds it until it completes, fails, stops or is killed.
//
// Tasks are shared-owned: make them with create<T>(...), which runs the
// subclass's _initialize() once the whole object, arguments included, exists.
class Task : public platform::Disposable, public ITask {
public:
    static constexpr const char* EVENT_RUN = "run";
    static constexpr const char* EVENT_ERROR = "error";
    static constexpr const char* EVENT_UPDATE = "update";
    static constexpr const char* EVENT_STOP = "stop";
    static constexpr const char* EVENT_COMPLETE = "complete";

    static constexpr const char* STATE_IDLE = "idle";
    static constexpr const char* STATE_RUN = "run";
    static constexpr const char* STATE_STOP = "stop";
    static constexpr const char* STATE_KILL = "kill";

    template <class T, class... Args>
    static std::shared_ptr<T> create(Args&&... args)
    {
        static_assert(std::is_base_of_v<Task, T>, "create makes tasks");
        auto task = std::make_shared<T>(std::forward<Args>(args)...);
        static_cast<Task&>(*task).initializeOnce();
        return task;
    }

    ~Task() override;

    const platform::Value& data() const { return _data; }
    const std::string& state() const { return _state; }

    bool isRunnable() const { return _state == STATE_IDLE || _state == STATE_STOP; }
    bool isStopable() const { return _state == STATE_RUN; }
    bool isKillable() const { return _state != STATE_KILL; }

    // When runnable: state "run", registered, own end handling attached behind
    // every listener attached so far, "run" sent.
    void run() override;
    // When running: own end handling detached, state "stop", "stop" sent.
    void stop() override;
    // Unless killed: state "kill", every listener removed, out of the
    // registry. Final; no event is sent.
    void kill() override;
    // Kills the task.
    void dispose() override;

    // Events, on a dispatcher of the task's own.
    void addEventListener(const std::string& type, const platform::Listener& listener);
    void removeEventListener(const std::string& type, const platform::Listener& listener);
    // Without a type: every listener of every type.
    void removeEventListeners(const std::optional<std::string>& type = std::nullopt);
    void dispatchEvent(platform::Event& event);
    void dispatchEventWith(const std::string& type, bool bubbles = false, std::any data = {});
    bool hasEventListener(const std::string& type) const;
    bool willTrigger(const std::string&) const { return false; }

protected:
    Task();

    // The subclass's set-up, run once when the object is complete.
    virtual void _initialize() {}

    std::string _state = STATE_IDLE;
    // True: kill itself after its own "complete" or "error"; false: only stop.
    bool _autokill = true;
    platform::Value _data = platform::Value::object();

private:
    void initializeOnce();
    void attachEndHandling();
    void detachEndHandling();
    void leaveRegistry();

    std::shared_ptr<platform::EventDispatcher> _events;
    platform::Listener _endHandler;
    bool _initialized = false;
    TaskRegistry* _registry = nullptr;
    platform::Disposable::Lifeline _registryLife;
};

} // namespace application::task
