#pragma once

#include "application/task/Task.h"
#include "model/base/ModelTypes.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Subscriptions.h"
#include "task/kol/ApiResults.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quenlo::loader::advanced {
class BatchDownloader;
}

namespace task::kol {

class ApiPackageListTask;
class DirectoryMoveTask;
class StackFileRemovalTask;

// Installs a catalogue: the chosen package hashes of a market and language.
//
//   1 asks the catalogue API for the file operations (temp emptied first);
//   2 checks the free space and downloads the new and changed files into
//     temp/"build" with 8 parallel transfers;
//   3 removes what the reply lists (after clearing the old catalogue when
//     market or language change);
//   4 merges the downloaded tree into the build directory;
//   5 writes the manifest;
//   6 finishes, 1000 ms later "complete".
//
// Events: "run"; "update" InstallProgress; "stop"; "error" (no data);
// "event-error-diskspace" DiskSpace; "event-error-critical" (no data);
// "complete" (no data).
//
// A failure or a stop before step 3 clears only the temp directory and
// leaves the installed catalogue as it was: "stop", then "error" or
// "event-error-diskspace" ("stop" alone for a stop). From step 3 on the old
// manifest is gone first, so that an installation cut off there (a kill, a
// crash) never leaves the old manifest over a half-merged catalogue; a
// failure then clears the catalogue and the temp directory:
// "event-error-critical", then "stop". Once step 6 is reached the
// installation is final: the stop that follows "complete" clears nothing.
//
// The task is not killed after its end, only stopped; a run after a stop
// starts afresh at step 1. The device stays awake from run() until a stop
// has ended or the task is killed. A kill clears nothing (the next start
// of the app empties the temp directory).
//
// It listens to the app object's "error" only through a subscription of its
// own, for the storage operation it runs; it never removes what others
// listen to there.
class BuildInstallTask final : public application::task::Task {
public:
    static constexpr const char* EVENT_ERROR_DISKSPACE = "event-error-diskspace";
    static constexpr const char* EVENT_ERROR_CRITICAL = "event-error-critical";
    // Bytes kept free besides the download: 50 MiB.
    static constexpr double FREE_SPACE_MARGIN = 52428800;
    static constexpr int SIMULTANEOUS_DOWNLOADS = 8;
    static constexpr double PAUSE_MS = 1000;
    static constexpr const char* DOWNLOAD_FOLDER = "build";

    // The payload of "update": step 1 to 4 (the manifest and the finish
    // report 4) and a percent from 0 to 100; in the download step also the
    // bytes loaded and the total the server announced.
    struct Progress {
        unsigned step = 0;
        double percent = 0;
        std::optional<double> loaded;
        std::optional<double> total;
    };
    // The payload of "event-error-diskspace", in bytes; `available` is the
    // free space less the margin.
    struct DiskSpace {
        double available = 0;
        double required = 0;
    };

    // std::invalid_argument "Parameter market and language cannot be null"
    // or "Parameter packagesSelected cannot be empty".
    BuildInstallTask(model::base::Text market, model::base::Text language,
                     std::optional<std::vector<std::string>> packagesSelected);
    ~BuildInstallTask() override;

    // Needs the app object (std::logic_error without one).
    void run() override;
    // The stop sequence: the running part stops, then the temp directory
    // (before step 3) or the catalogue and the temp directory (from step 3)
    // are cleared; "stop" once that is done. A stop during a stop does nothing.
    void stop() override;
    void kill() override;

    unsigned step() const { return _step; }
    bool isStopping() const { return _isStopping; }

protected:
    void _processSteps();
    // Runs `callback` once the stop it starts (or the one under way) has sent "stop".
    void _performStop(std::function<void()> callback = {});

private:
    void requestStep();
    void downloadStep();
    void removalStep();
    void removeListed();
    void moveStep();
    void manifestStep();
    void finishStep();
    void continueStop();
    void endStop(bool critical);
    void pause(std::function<void()> then);
    bool progress(unsigned step, double percent, std::optional<double> loaded = std::nullopt,
                  std::optional<double> total = std::nullopt);
    void failWithError();
    // Replaces the installer's own subscription to the app object's "error".
    void onStorageError(std::function<void()> handler);
    void endStorageSubscription();
    void keepAwake(bool on);
    void dropSubTasks();
    double _getAvailableDiskSpace() const;

    std::string _market;
    std::string _language;
    std::vector<std::string> _packagesSelected;

    unsigned _step = 0;
    platform::TimerHandle _delayTimeout;
    bool _reachedCriticalStep = false;
    bool _isFinal = false;
    bool _isStopping = false;
    bool _keepingAwake = false;
    std::shared_ptr<ApiPackageListTask> _apiTask;
    std::optional<FileOperations> _apiData;
    std::shared_ptr<quenlo::loader::advanced::BatchDownloader> _batchDownloader;
    std::optional<std::string> _downloadDirectory;
    std::shared_ptr<StackFileRemovalTask> _stackRemover;
    std::shared_ptr<DirectoryMoveTask> _directoryMover;
    std::vector<std::function<void()>> _stopCallbacks;

    platform::Subscriptions _storageSubscription;
    platform::Subscriptions _downloaderSubscriptions;
    platform::Listener _apiComplete;
    platform::Listener _apiError;
};

} // namespace task::kol
