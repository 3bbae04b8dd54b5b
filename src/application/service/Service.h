#pragma once

#include "platform/core/EventDispatcher.h"
#include "platform/core/Value.h"

#include <functional>
#include <memory>
#include <string>

namespace application::service {

// A piece of periodic work that decides for itself when it is due. The
// provider asks validate() on its polls, calls run() on a due service and
// waits for its "complete".
class Service : public platform::EventDispatcher {
public:
    // The application is paused while the service runs.
    static constexpr const char* TYPE_FOREGROUND = "t-foreground";
    // The application keeps running.
    static constexpr const char* TYPE_BACKGROUND = "t-background";
    // The provider stops polling while the service runs.
    static constexpr const char* BEHAVIOR_MODAL = "b-modal";
    // The provider only waits for the service's completion.
    static constexpr const char* BEHAVIOR_TASK = "b-task";

    static constexpr const char* EVENT_COMPLETE = "complete";

    // A service made from the run configuration gets its entry's "param";
    // the base ignores it.
    explicit Service(const platform::Value& param = nullptr);

    // Does the work and sends "complete" when done, at once or later.
    virtual void run();
    // Whether the service is due now; may change the service's own state.
    virtual bool validate();
    // Releases the work; a killed service sends no "complete" afterwards.
    virtual void kill();

    std::string type = TYPE_BACKGROUND;
    std::string behavior = BEHAVIOR_TASK;
};

// Makes a service of one kind from a run-configuration entry's "param".
using ServiceFactory = std::function<std::shared_ptr<Service>(const platform::Value& param)>;

// Requests a garbage collection of the runtime when more than 10 seconds
// have passed since it was made or last collected.
class ServiceGC final : public Service {
public:
    explicit ServiceGC(const platform::Value& param = nullptr);

    static ServiceFactory factory();

    void run() override;
    bool validate() override;
    void kill() override {}

private:
    static double nowMs();
    // When it was made or last collected, in the scheduler's milliseconds.
    double _lastCollect;
};

} // namespace application::service
