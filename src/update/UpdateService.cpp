/*
 * Runs one chain of update checks and keeps the time that decides when the next run is due. run()
 * builds the chain once and starts it; an offer goes to the dialog handler, whose close callback
 * resumes the chain, and the chain's end stamps the time and is passed on as "complete".
 */
#include "update/UpdateService.h"

#include "app/KolApp.h"
#include "application/update/Updater.h"
#include "platform/core/Scheduler.h"
#include "update/UpdateOfferHandler.h"

namespace update {

using application::update::Updater;

UpdateService::UpdateService(const platform::Value& param) : Service(param) {}

UpdateService::~UpdateService() = default;

double UpdateService::now()
{
    return platform::Scheduler::current().now();
}

bool UpdateService::validate()
{
    if (!_lastCheck) {
        _lastCheck = now();
        return false;
    }
    auto* app = app::KolApp::instance();
    if (app && app->installationContext) return false;
    return *_lastCheck + INTERVAL < now();
}

void UpdateService::run()
{
    if (!_updater) {
        auto* app = app::KolApp::instance();
        if (!app) {
            // Without an app the run still ends with "complete" and a fresh time. No chain is
            // kept, so the next run looks for the app again.
            _lastCheck = now();
            dispatchEventWith(EVENT_COMPLETE);
            return;
        }
        _updater = app->getUpdater(false);
        _subscriptions.listen(*_updater, Updater::EVENT_COMPLETE, platform::guarded(*this, [this](platform::Event&) {
                                  _lastCheck = now();
                                  dispatchEventWith(EVENT_COMPLETE);
                              }));
        _subscriptions.listen(*_updater, Updater::HAS_UPDATE, platform::guarded(*this, [this](platform::Event& e) {
                                  handleUpdateOffer(e.data(), platform::guarded(*this, [this] { onOfferClosed(); }));
                              }));
    }
    _updater->check();
}

void UpdateService::onOfferClosed()
{
    _lastCheck = now();
    // The local copy keeps the chain alive during resume(), even if a listener of "complete" calls
    // kill().
    if (auto updater = _updater) updater->resume();
}

void UpdateService::kill()
{
    // Unhooked before disposal, so nothing the chain sends while ending reaches this service.
    _subscriptions.clear();
    if (auto updater = std::exchange(_updater, nullptr)) updater->dispose();
}

void UpdateService::dispose()
{
    kill();
    Service::dispose();
}

} // namespace update
