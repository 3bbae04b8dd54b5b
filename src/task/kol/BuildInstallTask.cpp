/*
 * Carries a catalogue installation from the API request to the written manifest as a chain of
 * asynchronous steps. _processSteps() starts the step after the one in _step, and a step calls it
 * again once its subtask, clearing or pause has reported back. _apiData keeps the reply for the
 * download and the removals, and _downloadDirectory tells the merge whether there is a tree to
 * move. Failures go through _performStop(); stop(), continueStop() and endStop() then end the
 * subtasks, clear what the reached step demands and send the closing events. Listeners may stop or
 * kill the task during a report, so its state is checked again afterwards.
 */
#include "task/kol/BuildInstallTask.h"

#include "app/KolApp.h"
#include "platform/file/FilePath.h"
#include "platform/file/FileSystem.h"
#include "platform/runtime/Runtime.h"
#include "quenlo/events/EventConstants.h"
#include "quenlo/file/File.h"
#include "quenlo/loader/advanced/BatchDownloader.h"
#include "task/kol/ApiPackageListTask.h"
#include "task/kol/DirectoryMoveTask.h"
#include "task/kol/InstalledPackages.h"
#include "task/kol/StackFileRemovalTask.h"

#include <algorithm>
#include <stdexcept>

namespace task::kol {

namespace fs = platform::file;
using quenlo::loader::advanced::BatchDownloader;
using quenlo::loader::advanced::BatchProgress;

namespace {

app::KolApp& kolApp()
{
    auto* kol = app::KolApp::instance();
    if (!kol) throw std::logic_error("KolApp does not exist");
    return *kol;
}

// Attaches a listener guarded by `owner` to a task's event.
void on(application::task::Task& task, const char* type, const platform::Disposable& owner,
        std::function<void(platform::Event&)> fn)
{
    task.addEventListener(type, platform::makeListener(platform::guarded(owner, std::move(fn))));
}

} // namespace

BuildInstallTask::BuildInstallTask(model::base::Text market, model::base::Text language,
                                   std::optional<std::vector<std::string>> packagesSelected)
{
    _autokill = false;
    // Must come before the moves below, which dereference all three arguments.
    checkInstallationArguments(market, language, packagesSelected);
    _market = std::move(*market);
    _language = std::move(*language);
    _packagesSelected = std::move(*packagesSelected);
}

BuildInstallTask::~BuildInstallTask()
{
    _storageSubscription.clear();
    _downloaderSubscriptions.clear();
    if (_batchDownloader) _batchDownloader->dispose();
    keepAwake(false);
}

void BuildInstallTask::run()
{
    // The app object is looked up before Task::run(), so that a missing one throws while the
    // task's state is still unchanged.
    if (!isRunnable()) return;
    (void)kolApp();
    Task::run();
    if (_state != STATE_RUN) return;
    keepAwake(true);
    // endStop() leaves _isFinal as it is. Without this reset, a second run of a finished task
    // would keep it true, and a failure during the merge would clear nothing.
    _isFinal = false;
    _reachedCriticalStep = false;
    _step = 0;
    _processSteps();
}

// _step holds the step last begun, so case 0 begins step 1 and case 5 begins step 6. During a stop
// nothing new starts, even if a late callback gets here.
void BuildInstallTask::_processSteps()
{
    if (_state != STATE_RUN || _isStopping) return;
    switch (_step) {
    case 0: requestStep(); break;
    case 1: downloadStep(); break;
    case 2: removalStep(); break;
    case 3: moveStep(); break;
    case 4: manifestStep(); break;
    case 5: finishStep(); break;
    default: break;
    }
}

bool BuildInstallTask::progress(unsigned step, double percent, std::optional<double> loaded,
                                std::optional<double> total)
{
    // Taken before the dispatch because a listener may destroy the task. The return line asks
    // life.alive() first, so that no member of a destroyed task is read.
    const auto life = lifeline();
    dispatchEventWith(EVENT_UPDATE, false, Progress{step, percent, loaded, total});
    // A listener may have stopped or killed the task: then the step goes no further.
    return life.alive() && _state == STATE_RUN && !_isStopping;
}

void BuildInstallTask::pause(std::function<void()> then)
{
    auto& scheduler = platform::Scheduler::current();
    const auto id = scheduler.setTimeout(PAUSE_MS, platform::guarded(*this, [this, then = std::move(then)] {
        // The handle of the fired timer is given up before then() runs, since then() may begin the
        // next step and store a new pause in the same member.
        _delayTimeout.release();
        then();
    }));
    _delayTimeout = platform::TimerHandle(scheduler, id);
}

void BuildInstallTask::failWithError()
{
    // The event is queued, not sent: endStop() runs it after "stop". Used for failures before step
    // 3; later ones call _performStop() without a callback, as endStop(true) sends the critical
    // event itself.
    _performStop([this] { dispatchEventWith(EVENT_ERROR); });
}

void BuildInstallTask::onStorageError(std::function<void()> handler)
{
    _storageSubscription.clear();
    _storageSubscription.listen(kolApp(), app::KolApp::EVENT_ERROR,
                                platform::guarded(*this, [this, handler = std::move(handler)](platform::Event&) {
                                    // Cleared before the handler runs: the handler may start a
                                    // stop, which subscribes here again for its own clearing, and
                                    // a later clear would remove that new subscription.
                                    _storageSubscription.clear();
                                    handler();
                                }));
}

void BuildInstallTask::endStorageSubscription()
{
    _storageSubscription.clear();
}

void BuildInstallTask::keepAwake(bool on)
{
    // Acts only on a change, so the repeated calls from endStop(), kill() and the destructor do no
    // harm. Without a current runtime the flag stays as it was.
    if (on == _keepingAwake || !platform::Runtime::hasCurrent()) return;
    _keepingAwake = on;
    platform::Runtime::current().setKeepAwake(on);
}

double BuildInstallTask::_getAvailableDiskSpace() const
{
    // A volume whose free space cannot be told has none to spare.
    const auto free = fs::freeSpace(kolApp().directoryTemp());
    // With 60,000,000 bytes free, 7,571,200 remain after the margin; with 40,000,000 the result is
    // 0, not a negative number.
    const double bytes = free ? static_cast<double>(*free) : 0;
    return std::max(0.0, bytes - FREE_SPACE_MARGIN);
}

// --- step 1: the file operations --------------------------------------------------

void BuildInstallTask::requestStep()
{
    _step = 1;
    if (_apiTask) _apiTask->kill();
    _apiTask.reset();
    _apiData.reset();

    // Subscribed before clearTemp() is called, so that an error raised during the call is heard
    // too.
    onStorageError([this] { failWithError(); });
    kolApp().clearTemp(platform::guarded(*this, [this] {
        endStorageSubscription();
        // A stop or kill sets _step to 0, so a clearing that ends after one sends no request.
        if (_step != 1 || _state != STATE_RUN || _isStopping) return;
        _apiTask = Task::create<ApiPackageListTask>(_market, _language, _packagesSelected);
        on(*_apiTask, EVENT_COMPLETE, *this, [this](platform::Event& e) {
            const auto* result = e.dataAs<FileOperations>();
            // A completion without a payload counts as an empty result: nothing to download and
            // nothing to remove.
            _apiData = result ? *result : FileOperations{};
            // The finished request leaves the member before progress() runs listeners, so a stop
            // from one of them no longer finds it.
            auto done = std::move(_apiTask);
            done->kill();
            if (progress(1, 1)) _processSteps();
        });
        on(*_apiTask, EVENT_ERROR, *this, [this](platform::Event&) { failWithError(); });
        _apiTask->run();
    }));
    // The callback above may already have run. The check keeps a report of 0 percent from
    // following a later step or a failed clearing.
    if (_step == 1 && !_isStopping && _state == STATE_RUN) (void)progress(1, 0);
}

// --- step 2: space and download ----------------------------------------------------------

void BuildInstallTask::downloadStep()
{
    _step = 2;
    const double available = _getAvailableDiskSpace();
    const double required = _apiData->size;
    if (available < required) {
        // Both numbers are captured by value because stop() resets _apiData before this callback
        // runs.
        _performStop([this, available, required] {
            dispatchEventWith(EVENT_ERROR_DISKSPACE, false, DiskSpace{available, required});
        });
        return;
    }
    _downloaderSubscriptions.clear();
    if (_batchDownloader) _batchDownloader->dispose();
    _batchDownloader.reset();

    const std::string folder = fs::resolve(kolApp().directoryTemp(), DOWNLOAD_FOLDER);
    if (_apiData->download.empty()) {
        // Nothing to fetch: _downloadDirectory stays unset, and moveStep() then skips the merge.
        if (progress(2, 1)) pause([this] { _processSteps(); });
        return;
    }
    // Temp was emptied in step 1, so the folder must be new. Files left in an existing one would
    // be merged into the build directory with the download.
    if (fs::exists(folder) || !fs::makeDirectories(folder).ok()) {
        failWithError();
        return;
    }
    _downloadDirectory = folder;

    _batchDownloader = std::make_shared<BatchDownloader>();
    _batchDownloader->setSimultanAmount(SIMULTANEOUS_DOWNLOADS);
    _batchDownloader->setRootDirectory(quenlo::file::File(folder));
    // A target added twice is skipped by the downloader.
    for (const auto& d : _apiData->download) (void)_batchDownloader->add(d.source, d.target);

    const double size = required;
    _downloaderSubscriptions.listen(
        *_batchDownloader, quenlo::events::EventConstants::PROGRESS, platform::guarded(*this, [this, size](platform::Event& e) {
            const auto* p = e.dataAs<BatchProgress>();
            // The download fills 1 to 80 percent: 100 of 200 bytes give 1 + 79 * 0.5 = 40.5, and
            // all 200 give 80, the value reported on completion. A size of 0 stays at 1 and avoids
            // the division.
            const double loaded = p ? static_cast<double>(p->loaded) : 0;
            // Sizes the server reports too small must not drive it past 100.
            const double percent = size > 0 ? std::min(100.0, 1 + 79 * loaded / size) : 1;
            (void)progress(2, percent, loaded, size);
        }));
    _downloaderSubscriptions.listen(*_batchDownloader, "complete", platform::guarded(*this, [this](platform::Event&) {
                                        _downloaderSubscriptions.clear();
                                        auto done = std::move(_batchDownloader);
                                        done->dispose();
                                        if (progress(2, 80)) _processSteps();
                                    }));
    _downloaderSubscriptions.listen(*_batchDownloader, "error",
                                    platform::guarded(*this, [this](platform::Event&) { failWithError(); }));
    // The listeners are in place before the start. If a listener of this report stops the task,
    // the downloader may already be gone, and the short return keeps it from being used.
    if (progress(2, 1)) _batchDownloader->start();
}

// --- step 3: removals ---------------------------------------------------------------------

void BuildInstallTask::removalStep()
{
    _step = 3;
    // Set before the report below, so that a stop from one of its listeners already clears the
    // catalogue as well as temp.
    _reachedCriticalStep = true;
    if (!progress(3, 80)) return;
    auto& kol = kolApp();
    const auto& build = *kol.build();
    // Worked out before remove() takes the old manifest away. Without a valid old catalogue there
    // is nothing to compare, and only the listed files are removed.
    const bool otherCatalogue = build.isValid() && (build.market != _market || build.language != _language);
    // The old manifest goes before the catalogue is first touched: an
    // installation cut off from here on leaves no valid catalogue behind,
    // never the old manifest over a half-changed one.
    if (!kol.build()->remove()) {
        _performStop();
        return;
    }
    if (otherCatalogue) {
        // From here on a storage error needs no queued callback: the critical flag alone decides
        // which events follow.
        onStorageError([this] { _performStop(); });
        kol.clearStorage(platform::guarded(*this, [this] {
            if (_step == 3 && _state == STATE_RUN && !_isStopping) removeListed();
        }));
        return;
    }
    removeListed();
}

// Reached directly or after clearStorage(), so it first ends the storage subscription that the
// second path leaves open.
void BuildInstallTask::removeListed()
{
    endStorageSubscription();
    if (_stackRemover) _stackRemover->kill();
    _stackRemover.reset();
    if (!progress(3, 81)) return;
    if (_apiData->remove.empty()) {
        pause([this] { _processSteps(); });
        return;
    }
    _stackRemover = Task::create<StackFileRemovalTask>(_apiData->remove);
    on(*_stackRemover, EVENT_UPDATE, *this, [this](platform::Event& e) {
        const auto* p = e.dataAs<RemovalProgress>();
        // Removals fill 81 to 90 percent: 5 of 10 give 85.5. The result of progress() is ignored,
        // since only the completion below leads to the next step.
        if (p && p->total > 0) (void)progress(3, 81 + 9.0 * static_cast<double>(p->removed) / static_cast<double>(p->total));
    });
    on(*_stackRemover, EVENT_COMPLETE, *this, [this](platform::Event&) {
        auto done = std::move(_stackRemover);
        done->kill();
        if (progress(3, 90)) _processSteps();
    });
    on(*_stackRemover, EVENT_ERROR, *this, [this](platform::Event&) { _performStop(); });
    _stackRemover->run();
}

// --- step 4: merge ----------------------------------------------------------------------------

void BuildInstallTask::moveStep()
{
    _step = 4;
    _reachedCriticalStep = true;
    if (!progress(4, 90)) return;
    // No folder was set because the reply listed no downloads, or it is no longer there; either
    // way the merge is skipped and the manifest comes next.
    if (!_downloadDirectory || !fs::exists(*_downloadDirectory)) {
        pause([this] { _processSteps(); });
        return;
    }
    _directoryMover = Task::create<DirectoryMoveTask>(*_downloadDirectory, kolApp().directoryBuild());
    on(*_directoryMover, EVENT_UPDATE, *this, [this](platform::Event& e) {
        const auto* p = e.dataAs<MoveProgress>();
        // The merge fills 90 to 99 percent: 3 of 12 entries give 92.25. An empty plan makes the
        // mover report a total of 0, which is left out here before its "complete" arrives.
        if (p && p->total > 0) (void)progress(4, 90 + 9.0 * static_cast<double>(p->moved) / static_cast<double>(p->total));
    });
    on(*_directoryMover, EVENT_COMPLETE, *this, [this](platform::Event&) {
        auto done = std::move(_directoryMover);
        done->kill();
        if (progress(4, 99)) _processSteps();
    });
    on(*_directoryMover, EVENT_ERROR, *this, [this](platform::Event&) {
        _directoryMover.reset();
        _performStop();
    });
    _directoryMover->run();
}

// --- steps 5 and 6: manifest and finish ----------------------------------------------------------

void BuildInstallTask::manifestStep()
{
    _step = 5;
    _reachedCriticalStep = true;
    if (!progress(4, 99)) return;
    auto& build = *kolApp().build();
    build.market = _market;
    build.language = _language;
    // Copied, not moved, because a later run of this task requests and stores the same hashes
    // again.
    build.packages = _packagesSelected;
    // store() answers false also for a catalogue without its start file.
    if (!build.store() || !build.isValid()) {
        _performStop();
        return;
    }
    pause([this] { _processSteps(); });
}

void BuildInstallTask::finishStep()
{
    _step = 6;
    // The manifest is written: the installation is final, and the stop the
    // framework makes after "complete" must not wipe it.
    _reachedCriticalStep = false;
    // Set before the report of 100 percent, so that a listener that stops the task there leaves
    // the new catalogue in place.
    _isFinal = true;
    if (!progress(4, 100)) return;
    // A stop during this pause cancels the timer: "complete" is then never sent for this run,
    // though the catalogue stays installed.
    pause([this] { dispatchEventWith(EVENT_COMPLETE); });
}

// --- stop and kill -------------------------------------------------------------------------------

void BuildInstallTask::_performStop(std::function<void()> callback)
{
    // Queued before stop(), which may finish within the call. If a stop is already under way,
    // stop() returns at once and the callback waits for its end.
    if (callback) _stopCallbacks.push_back(std::move(callback));
    stop();
}

void BuildInstallTask::stop()
{
    if (!isStopable() || _isStopping) return;
    // From here progress() answers false and _processSteps() does nothing. The critical and final
    // flags are kept, because continueStop() still needs them to choose what to clear.
    _isStopping = true;
    _step = 0;
    _apiData.reset();
    _delayTimeout.cancel();
    _downloadDirectory.reset();
    continueStop();
}

// May run twice in one stop: a running downloader needs time to close, and its "close" event calls
// this again. Each part is moved out of its member as it ends, so the second pass goes on to what
// is left.
void BuildInstallTask::continueStop()
{
    if (_apiTask) {
        auto api = std::move(_apiTask);
        api->stop();
        api->kill();
    }
    if (_batchDownloader) {
        _downloaderSubscriptions.clear();
        if (_batchDownloader->isRunning()) {
            // Temp is cleared only after this event, so the clearing does not run while transfers
            // still write there.
            _downloaderSubscriptions.listen(*_batchDownloader, "close", platform::guarded(*this, [this](platform::Event&) {
                                                _downloaderSubscriptions.clear();
                                                auto closed = std::move(_batchDownloader);
                                                closed->dispose();
                                                continueStop();
                                            }));
            _batchDownloader->close();
            return;
        }
        auto idle = std::move(_batchDownloader);
        idle->dispose();
    }
    if (_stackRemover) {
        auto remover = std::move(_stackRemover);
        remover->stop();
        remover->kill();
    }
    if (_directoryMover) {
        auto mover = std::move(_directoryMover);
        mover->stop();
        mover->kill();
    }

    // Success and error of a clearing both lead to endStop(), so a clearing that fails still ends
    // the stop.
    auto& kol = kolApp();
    if (_isFinal) {
        endStop(false);
    } else if (_reachedCriticalStep) {
        onStorageError([this] { endStop(true); });
        kol.clearAll(platform::guarded(*this, [this] { endStop(true); }));
    } else {
        onStorageError([this] { endStop(false); });
        kol.clearTemp(platform::guarded(*this, [this] { endStop(false); }));
    }
}

void BuildInstallTask::endStop(bool critical)
{
    // Drops a late call, such as a clearing that reports after a kill or a second report for the
    // same stop.
    if (!_isStopping) return;
    endStorageSubscription();
    _isStopping = false;
    _reachedCriticalStep = false;
    // Flags and callbacks are settled before any event goes out, because a listener may kill the
    // task or run it again, and a new run must not inherit them.
    auto callbacks = std::move(_stopCallbacks);
    _stopCallbacks.clear();
    const auto life = lifeline();
    if (critical) dispatchEventWith(EVENT_ERROR_CRITICAL);
    if (!life.alive()) return;
    keepAwake(false);
    // A listener of the critical event may have killed the task; then neither "stop" nor the
    // callbacks follow.
    if (!isStopable()) return;
    Task::stop();
    // The failure that asked for the stop follows it, unless a listener of
    // "stop" has run or killed the task meanwhile.
    if (!life.alive() || _state != STATE_STOP) return;
    for (auto& callback : callbacks) callback();
}

// For kill(): the subtasks are killed without being stopped first, and the downloader is disposed
// without waiting for its "close".
void BuildInstallTask::dropSubTasks()
{
    if (_apiTask) _apiTask->kill();
    _apiTask.reset();
    if (_stackRemover) _stackRemover->kill();
    _stackRemover.reset();
    if (_directoryMover) _directoryMover->kill();
    _directoryMover.reset();
    _downloaderSubscriptions.clear();
    if (_batchDownloader) _batchDownloader->dispose();
    _batchDownloader.reset();
}

void BuildInstallTask::kill()
{
    if (!isKillable()) return;
    keepAwake(false);
    _step = 0;
    _apiData.reset();
    dropSubTasks();
    _delayTimeout.cancel();
    _downloadDirectory.reset();
    // With the flag down and the callbacks dropped, a stop cut short by the kill sends no further
    // event, even if its clearing still reports back.
    _isStopping = false;
    _packagesSelected.clear();
    _stopCallbacks.clear();
    endStorageSubscription();
    Task::kill();
}

} // namespace task::kol
