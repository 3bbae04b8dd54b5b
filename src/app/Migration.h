#pragma once

#include "platform/core/EventDispatcher.h"
#include "platform/core/Subscriptions.h"

#include <deque>
#include <memory>
#include <string>

namespace application::core {
class Preferences;
}
namespace application::device {
class Device;
}
namespace platform::file {
class DeleteOperation;
}

namespace app {

// Deletes what earlier installations left in the private storage directory,
// before the app object exists: on Android its "build" and "temp" (the app
// object keeps the catalogue in the public directory there), and on every
// platform an "init.xml", together with the preferences file at the moment
// that entry is queued. Elsewhere the private directory is the app object's
// base, whose "build" and "temp" are the live ones, so they stay.
//
// One asynchronous delete runs at a time, in queue order, recursive for a
// folder; an entry that does not exist is skipped, and so is one that cannot
// be deleted. "complete" (no data) follows the last entry, inside migrate()
// when nothing was queued. Used once per start.
class Migration final : public platform::EventDispatcher {
public:
    static constexpr const char* EVENT_COMPLETE = "complete";
    static constexpr const char* FILE_INIT = "init.xml";
    static constexpr const char* DIRECTORY_BUILD = "build";
    static constexpr const char* DIRECTORY_TEMP = "temp";

    // Over the application object's device facts and preferences; with no
    // application object nothing is queued.
    Migration();
    // The same over given parts; both must outlive the object.
    Migration(const application::device::Device& device, application::core::Preferences& preferences);
    ~Migration() override;

    // Builds the queue and works it off; once.
    void migrate();

    // The entry whose deletion is running, or empty.
    const std::string& workItem() const { return _workItem; }
    // The entries still waiting, first to go first.
    const std::deque<std::string>& pending() const { return _rmStack; }

    // Cancels the running delete; no "complete" follows.
    void dispose() override;

private:
    void next();
    void deleted();

    const application::device::Device* _device = nullptr;
    application::core::Preferences* _preferences = nullptr;
    std::string _workItem;
    std::deque<std::string> _rmStack;
    std::shared_ptr<platform::file::DeleteOperation> _operation;
    platform::Subscriptions _operationSubscriptions;
    bool _migrated = false;
};

} // namespace app
