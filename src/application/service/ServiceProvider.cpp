/*
 * Runs a list of services from a one-shot timer. A check walks the list in order, starts the first
 * service that validates and leaves the next check to that service's "complete". _activeService
 * and _activeRun are set and cleared together, and a completion counts only if it belongs to the
 * current _activeRun. A modal service suspends polling by clearing _isRunning, which its
 * completion or removal sets again.
 */
#include "application/service/ServiceProvider.h"

#include <algorithm>

namespace application::service {

// One run of the active service.
struct ServiceProvider::Run {
    std::shared_ptr<Service> service;
    platform::Listener listener;
    // Fixed when the run starts, so that its end undoes what the start did even if the service's
    // behavior changes meanwhile.
    bool modal = false;
    bool foreground = false;
    // With completed, decides who resumes the application: of the pause report and the completion,
    // whichever comes second calls resume().
    bool paused = false;
    bool completed = false;
};

ServiceProvider::ServiceProvider() = default;

ServiceProvider::~ServiceProvider()
{
    cancelCheck();
}

bool ServiceProvider::has(const std::shared_ptr<Service>& service) const
{
    return std::find(_services.begin(), _services.end(), service) != _services.end();
}

void ServiceProvider::run()
{
    if (_isRunning || isDisposed()) return;
    _isRunning = true;
    check();
}

void ServiceProvider::stop()
{
    if (!_isRunning) return;
    // A service in progress keeps running; only the polling ends.
    _isRunning = false;
    cancelCheck();
}

void ServiceProvider::add(const std::shared_ptr<Service>& service)
{
    if (!service || has(service) || isDisposed()) return;
    _services.push_back(service);
}

void ServiceProvider::remove(const std::shared_ptr<Service>& service)
{
    auto it = std::find(_services.begin(), _services.end(), service);
    if (it == _services.end()) return;
    if (service == _activeService) {
        // Read before endActive(), which empties _activeRun.
        const bool modal = _activeRun && _activeRun->modal;
        endActive();
        // Polling goes on as after a completion; nothing else would restart it.
        if (modal) _isRunning = true;
        if (_isRunning) scheduleCheck();
    }
    // Searched afresh: kill() runs the service's own code, which may add or remove other services
    // and so invalidate `it`.
    _services.erase(std::find(_services.begin(), _services.end(), service));
}

void ServiceProvider::dispose()
{
    if (isDisposed()) return;
    stop();
    endActive();
    _services.clear();
    _subscriptions.clear();
    platform::EventDispatcher::dispose();
}

void ServiceProvider::check()
{
    _timer.release();
    // Reached when run() is called during a service, for instance a modal one; it looks again
    // later instead of starting a second service.
    if (_activeService) {
        scheduleCheck();
        return;
    }
    // A snapshot: validate() may add or remove services.
    const auto services = _services;
    for (const auto& service : services) {
        // An earlier validate() may have removed this service, which the snapshot still holds.
        if (!has(service) || !service->validate()) continue;

        auto run = std::make_shared<Run>();
        run->service = service;
        run->modal = service->behavior == Service::BEHAVIOR_MODAL;
        // Both callbacks are required here because calling an empty std::function throws.
        run->foreground = service->type == Service::TYPE_FOREGROUND && _foreground.pause && _foreground.resume;
        // Set before the service runs: one that completes within run() must find its run active,
        // or its completion would be ignored.
        _activeService = service;
        _activeRun = run;
        if (run->modal) stop();
        // The run keeps its listener, so a strong reference inside the listener would form a
        // cycle.
        std::weak_ptr<Run> weakRun = run;
        run->listener = _subscriptions.listen(*service, Service::EVENT_COMPLETE,
                                              platform::guarded(*this, [this, weakRun](platform::Event&) {
                                                  if (auto r = weakRun.lock()) onServiceComplete(r);
                                              }));
        if (run->foreground) {
            // Holds the run strongly, since the pause may be reported after the completion has
            // cleared _activeRun.
            _foreground.pause(platform::guarded(*this, [this, run] {
                run->paused = true;
                // A service that finished before the pause took effect resumes now.
                if (run->completed) _foreground.resume();
            }));
        }
        // No check is pending while the service runs; its "complete" schedules the next.
        service->run();
        return;
    }
    dispatchEventWith(EVENT_CHECKED);
    // A "checked" listener may have stopped or disposed the provider.
    if (_isRunning && !isDisposed()) scheduleCheck();
}

void ServiceProvider::onServiceComplete(const std::shared_ptr<Run>& run)
{
    // Runs are compared, not services, because the same service may already be in a newer run.
    if (run != _activeRun) return;
    _subscriptions.unlisten(*run->service, Service::EVENT_COMPLETE, run->listener);
    _activeService.reset();
    _activeRun.reset();
    if (run->foreground) {
        run->completed = true;
        if (run->paused) _foreground.resume();
    }
    if (run->modal) _isRunning = true;
    if (_isRunning && !isDisposed()) scheduleCheck();
}

void ServiceProvider::endActive()
{
    // Moved out before kill(), so that whatever kill() sets off finds no active run.
    auto service = std::move(_activeService);
    auto run = std::move(_activeRun);
    _activeService.reset();
    _activeRun.reset();
    if (!service) return;
    if (run) _subscriptions.unlisten(*service, Service::EVENT_COMPLETE, run->listener);
    service->kill();
}

void ServiceProvider::scheduleCheck()
{
    auto& scheduler = platform::Scheduler::current();
    // Replaces a check still pending: never more than one.
    _timer = platform::TimerHandle(
        scheduler, scheduler.setTimeout(CHECK_INTERVAL_MS, platform::guarded(*this, [this] { check(); })));
}

void ServiceProvider::cancelCheck()
{
    _timer.cancel();
}

} // namespace application::service
