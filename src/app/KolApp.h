#pragma once

#include "app/Notepad.h"
#include "app/Resources.h"
#include "application/core/Version.h"
#include "model/build/BuildInstallation.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Subscriptions.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace application::core {
class Preferences;
}
namespace application::device {
class Device;
}
namespace platform::file {
class DeleteOperation;
}
namespace app::tolvo {
class Tolvo;
}
namespace application::update {
class UpdateImplementation;
class Updater;
}

namespace app {

// The app's central object, one per run: the storage layout under the base
// directory ("build" holds the installed catalogue, "temp" is emptied at
// every start, on Android an empty ".nomedia" keeps the folder out of the
// media scan), the record of the installed catalogue, the app-wide texts,
// the notepad, the content restriction and two run-time flags. Made by the
// start-up sequence, disposed by the screen root at a restart.
//
// Events (no data, not bubbling):
//   "e-l-c"  load() is clearing a broken catalogue and still busy 2000 ms later;
//   "e-l-b"  load() has finished: the catalogue is usable exactly when
//            build->isValid();
//   "error"  a clear operation failed (the manifest could not be deleted, a
//            directory could not be deleted or made again); the operation
//            ends there and its callback is not called;
//   "e-c-r-c" the content restriction changed;
//   "update" hasUpdate turned true.
//
// Callers of the clear operations listen for "error" before they call and
// take either their callback or "error" as the end of the operation. A
// callback runs later, after an asynchronous delete, or inside the call when
// the directory was missing.
class KolApp final : public platform::EventDispatcher {
public:
    static constexpr const char* EVENT_LOAD_CLEANUP = "e-l-c";
    static constexpr const char* EVENT_LOAD_BUILD = "e-l-b";
    static constexpr const char* EVENT_ERROR = "error";
    static constexpr const char* EVENT_CONTENT_RESTRICTION_CHANGE = "e-c-r-c";
    static constexpr const char* EVENT_UPDATE = "update";

    static constexpr const char* DIRECTORY_BUILD = "build";
    static constexpr const char* DIRECTORY_TEMP = "temp";
    static constexpr const char* FILE_NOMEDIA = ".nomedia";
    static constexpr const char* PREFERENCE_RESTRICTION = "restriction";
    static constexpr double LOAD_CLEANUP_NOTICE_MS = 2000;

    using Callback = std::function<void()>;
    // Makes the update checkers of one chain, in chain order, each with the
    // chain's flag (true: the 24-hour reminders are skipped).
    using UpdateCheckerFactory =
        std::function<std::vector<std::shared_ptr<application::update::UpdateImplementation>>(bool ignoreRemindIntervals)>;

    // The one app object; none before the start-up sequence made it and
    // after dispose().
    static KolApp* instance();

    // Over the application object's device facts, preferences and version.
    // Throws std::logic_error "SINGLETON" while another app object exists,
    // and when there is no application object.
    KolApp();
    // The same over given parts; `preferences` must outlive the object.
    KolApp(const application::device::Device& device, application::core::Preferences& preferences,
           application::core::Version appVersion);
    ~KolApp() override;

    // The device language as a three-letter code ("de" -> "deu", "zh-CN"
    // and "zh-TW" -> "zho", anything outside the table -> "eng"); exact,
    // case-sensitive comparison.
    static std::string getAlpha3SystemLanguage(const std::string& deviceLanguage);
    // The same for the application object's device (or the runtime's
    // language when there is no application object).
    static std::string getAlpha3SystemLanguage();

    // The installed catalogue; none after dispose().
    const std::shared_ptr<model::build::BuildInstallation>& build() const { return _build; }
    // The app-wide texts; after a successful load() also the resources model.
    const std::shared_ptr<Resources>& resources() const { return _resources; }
    // Set while the market screen or a catalogue dialog is active.
    bool installationContext = false;
    // Made by the navigation bar's notepad entry; disposed here.
    const std::shared_ptr<Notepad>& notepad() const { return _notepad; }
    // Hands the notepad over; this object disposes it when another replaces
    // it and in dispose().
    void setNotepad(std::shared_ptr<Notepad> notepad);

    // The loyalty programme's state; none until the first loyalty template
    // makes it. This object disposes it when another replaces it and in
    // dispose(), which leaves the token file on disk.
    const std::shared_ptr<tolvo::Tolvo>& tolvo() const { return _tolvo; }
    void setTolvo(std::shared_ptr<tolvo::Tolvo> tolvo);

    const std::string& directoryBase() const { return _directoryBase; }
    // Empty after dispose().
    const std::string& directoryBuild() const { return _directoryBuild; }
    const std::string& directoryTemp() const { return _directoryTemp; }

    // The preference "restriction", or none.
    std::optional<std::string> contentRestriction() const;
    // A different value is stored (none removes it) and "e-c-r-c" follows;
    // an equal one changes nothing.
    void setContentRestriction(const std::optional<std::string>& restriction);

    bool hasUpdate() const { return _hasUpdates; }
    // Turning it true sends "update" to the listeners present then.
    void setHasUpdate(bool hasUpdate);

    // `path` below the catalogue directory; none for an empty path and for
    // one that leads out of the catalogue.
    std::optional<std::string> resolveRelativeFile(const std::string& path) const;

    // The checkers getUpdater() puts into every new chain. The folder that
    // holds them builds on this one, so it hands them over (the entry object
    // sees to that at start-up); without them a chain has no checkers.
    static void setUpdateCheckers(UpdateCheckerFactory factory);
    // A new chain of update checkers (the app checker, then the catalogue
    // checker), every one made with the same flag; the caller disposes it.
    std::shared_ptr<application::update::Updater> getUpdater(bool ignoreRemindIntervals = false) const;

    // The installed catalogue's language when set, else the device's.
    std::string getLanguage() const;
    std::optional<std::string> getGlobalText(const std::string& key, bool nullIfMissing = false,
                                             const std::optional<std::string>& language = std::nullopt) const;

    // Empties "temp", reads the manifest and takes a valid catalogue's texts;
    // a catalogue that is not valid, or whose start file does not read as a
    // valid resources file, is wiped. Ends with "e-l-b", or with "error".
    void load();
    // Removes the manifest, deletes "build" and makes it again.
    void clearStorage(Callback callback = {});
    // Deletes "temp" and makes it again.
    void clearTemp(Callback callback = {});
    // clearStorage, then clearTemp.
    void clearAll(Callback callback = {});
    // Whether a delete of "build" or "temp" is still running.
    bool hasPendingOperations() const;

    // Cancels the load notice timer and every pending delete (their callbacks
    // are never called), disposes the notepad, the loyalty state and the
    // texts, drops the build record and every listener, and clears the instance.
    void dispose() override;

private:
    // One directory being emptied: the running delete and everybody waiting for it.
    struct Clearing {
        std::shared_ptr<platform::file::DeleteOperation> operation;
        std::vector<Callback> waiters;
        platform::Subscriptions subscriptions;
    };

    void prepareStorage(const application::device::Device& device);
    void clearDirectory(const std::string& directory, std::unique_ptr<Clearing>& slot, Callback callback);
    void onDeleted(const std::string& directory, std::unique_ptr<Clearing>& slot, bool deleted);
    void fail();
    void onTempCleared();
    void cleanUpBrokenBuild();
    void cancelLoadTimer();

    static KolApp* _instance;

    application::core::Preferences* _preferences;
    std::string _systemLanguage;
    bool _hasUpdates = false;
    std::string _directoryBuild;
    std::string _directoryTemp;
    std::string _directoryBase;

    std::shared_ptr<model::build::BuildInstallation> _build;
    std::shared_ptr<Resources> _resources;
    std::shared_ptr<Notepad> _notepad;
    std::shared_ptr<tolvo::Tolvo> _tolvo;

    std::unique_ptr<Clearing> _clearingBuild;
    std::unique_ptr<Clearing> _clearingTemp;
    platform::TimerHandle _loadTimer;
};

} // namespace app
