#pragma once

#include "application/service/Service.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Subscriptions.h"

#include <functional>
#include <memory>
#include <vector>

namespace application::service {

// Polls its services once a second on the scheduler's one-shot timers, runs at
// most one of them at a time, and sends "checked" on every poll at which none
// was due. While a service runs there are no polls; the next comes 1000 ms
// after its "complete".
class ServiceProvider final : public platform::EventDispatcher {
public:
    static constexpr const char* EVENT_CHECKED = "checked";
    static constexpr double CHECK_INTERVAL_MS = 1000;

    // How a foreground service pauses the application: pause(paused) pauses
    // it and calls `paused` once it reports that it has paused; resume()
    // resumes it. Without it, a foreground service runs like a background one.
    struct ForegroundControl {
        std::function<void(std::function<void()> paused)> pause;
        std::function<void()> resume;
    };

    ServiceProvider();
    ~ServiceProvider() override;

    void setForegroundControl(ForegroundControl control) { _foreground = std::move(control); }

    bool hasActiveService() const { return _activeService != nullptr; }
    bool isRunning() const { return _isRunning; }
    // When not running: starts and checks at once.
    void run();
    // When running: stops and cancels the pending check.
    void stop();

    // Registers a service once.
    void add(const std::shared_ptr<Service>& service);
    // Unregisters a service, killing it when it is the running one.
    void remove(const std::shared_ptr<Service>& service);
    bool has(const std::shared_ptr<Service>& service) const;
    // The registered services, in the order they were added.
    const std::vector<std::shared_ptr<Service>>& services() const { return _services; }

    // Stops, kills the running service and drops every registration. Final.
    void dispose() override;

private:
    struct Run;
    void check();
    void scheduleCheck();
    void cancelCheck();
    void onServiceComplete(const std::shared_ptr<Run>& run);
    void endActive();

    std::vector<std::shared_ptr<Service>> _services;
    std::shared_ptr<Service> _activeService;
    std::shared_ptr<Run> _activeRun;
    bool _isRunning = false;
    platform::TimerHandle _timer;
    ForegroundControl _foreground;
    platform::Subscriptions _subscriptions;
};

} // namespace application::service
