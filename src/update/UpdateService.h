#pragma once

#include "application/service/Service.h"
#include "platform/core/Subscriptions.h"

#include <memory>
#include <optional>

namespace application::update {
class Updater;
}

namespace update {

// The hourly look for app and catalogue updates while the app runs. Its
// clock starts at the first validate(), which answers false; afterwards it
// is due once more than an hour has passed since then, since its last run
// ended or since its last update dialog closed, and never while the app's
// installation flag is set. A run asks the app checker, then the catalogue
// checker (their 24-hour reminders honoured), shows every offer in an
// update dialog and goes on when that closes; "complete" at the chain's end.
// The chain is made at the first run and kept until kill().
class UpdateService final : public application::service::Service {
public:
    static constexpr double INTERVAL = 3600000;

    explicit UpdateService(const platform::Value& param = nullptr);
    ~UpdateService() override;

    void run() override;
    bool validate() override;
    // Disposes the chain (its checkers and their requests) and forgets it;
    // a dialog still open then only sets the time when it closes.
    void kill() override;

    // The time of the last completed run or closed dialog (the first
    // validate() before any); none before the first validate().
    std::optional<double> lastCheck() const { return _lastCheck; }
    const std::shared_ptr<application::update::Updater>& updater() const { return _updater; }

    void dispose() override;

private:
    static double now();
    void onOfferClosed();

    std::optional<double> _lastCheck;
    std::shared_ptr<application::update::Updater> _updater;
    platform::Subscriptions _subscriptions;
};

} // namespace update
