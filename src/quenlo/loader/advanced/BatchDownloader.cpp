/*
 * Downloads a list of items with several workers side by side. add() fills the list while the
 * batch is stopped, start() creates the workers, and _assignWorkers() hands out items, again after
 * each completion or error. The first error stops the handing out: workers still running finish,
 * then a single "error" names the failed ones. A run that completes, fails or is closed ends in
 * _initialize(), which empties the batch before the final event, so a listener may fill and start
 * it again.
 */
#include "quenlo/loader/advanced/BatchDownloader.h"

#include "quenlo/events/QuenloEvents.h"
#include "quenlo/loader/advanced/BatchDownloadWorker.h"
#include "quenlo/loader/Listening.h"

#include "platform/file/FilePath.h"

#include <algorithm>
#include <stdexcept>

namespace quenlo::loader::advanced {


using events::QuenloEvents;
using platform::Event;

namespace {

constexpr const char* LOCKED = "Cannot perform operation when worker is locked!";

} // namespace

BatchDownloader::BatchDownloader()
{
    _initialize();
}

BatchDownloader::~BatchDownloader()
{
    for (auto& slot : _workers) {
        slot.subscriptions->clear();
        slot.worker->dispose();
    }
}

void BatchDownloader::checkNotRunning() const
{
    if (_isRunning) throw std::logic_error(LOCKED);
}

void BatchDownloader::setRootDirectory(const std::optional<file::File>& directory)
{
    checkNotRunning();
    // A path that does not exist yet is accepted, an existing plain file is not. Destinations are
    // resolved in add(), so a new root does not move items already queued.
    if (!directory || (directory->exists() && !directory->isDirectory()))
        throw std::invalid_argument("Parameter number must be a existing directory or not existing path");
    _rootDirectory = directory;
}

void BatchDownloader::setSimultanAmount(int number)
{
    checkNotRunning();
    // Checked before the cast, which would turn -1 into a huge unsigned number.
    if (number < 1) throw std::invalid_argument("Parameter number must be >= 1");
    _simultanAmount = static_cast<unsigned>(number);
}

std::optional<std::string> BatchDownloader::destinationUrl(const Destination& destination) const
{
    std::string path;
    if (const auto* text = std::get_if<std::string>(&destination)) {
        // A file URL works without a root directory; other text is resolved against the root and
        // throws when there is none.
        if (platform::file::isFileUrl(*text)) {
            auto native = platform::file::fromUrl(*text);
            if (!native) return std::nullopt;
            path = platform::file::normalize(*native);
        } else {
            if (!_rootDirectory) throw std::invalid_argument("Cannot add relative file url without root directory");
            // Steps up out of the folder, or an absolute path elsewhere, are refused.
            auto inside = platform::file::resolveInside(_rootDirectory->nativePath(), *text);
            if (!inside) return std::nullopt;
            path = *inside;
        }
    } else {
        path = std::get<file::File>(destination).nativePath();
    }
    // Whatever form a destination takes, it must not lead out of the root.
    if (_rootDirectory && !platform::file::isInside(path, _rootDirectory->nativePath())) return std::nullopt;
    return platform::file::toUrl(path);
}

bool BatchDownloader::add(const Source& source, const Destination& destination,
                          std::optional<std::int64_t> expectedSize)
{
    checkNotRunning();
    if (const auto* text = std::get_if<std::string>(&source); text && text->empty())
        throw std::invalid_argument("Source cannot be null and must be a string or URLRequest");
    auto url = destinationUrl(destination);
    if (!url) return false;
    // The destination URL is the key: a second item for the same URL is refused with false,
    // whatever its source, so that two workers do not write to it.
    if (!_destinationIndex.insert(*url).second) return false;
    _stack.push_back(BatchItem{source, *url, expectedSize});
    return true;
}

void BatchDownloader::start()
{
    if (_isRunning) throw std::logic_error("Cannot start download while running");
    _isRunning = true;
    // Two items with five workers allowed give two workers. An empty list gives none, and
    // _assignWorkers() then reports "complete" at once.
    const std::size_t count = std::min<std::size_t>(_stack.size(), _simultanAmount);
    for (std::size_t i = 0; i < count; ++i) {
        Slot slot{std::make_shared<BatchDownloadWorker>(std::string(1, '#').append(std::to_string(i))),
                  std::make_unique<platform::Subscriptions>()};
        auto& w = *slot.worker;
        listenPinned(*slot.subscriptions, *this, w, QuenloEvents::COMPLETE,
                                   [this](Event& e) { onWorkerComplete(*e.dataAs<LoadProgress>()); });
        listenPinned(*slot.subscriptions, *this, w, QuenloEvents::PROGRESS, [this](Event&) { sendProgress(); });
        listenPinned(*slot.subscriptions, *this, w, QuenloEvents::ERROR, [this](Event&) { onWorkerError(); });
        _workers.push_back(std::move(slot));
    }
    _assignWorkers();
}

bool BatchDownloader::anyRunning() const
{
    return std::any_of(_workers.begin(), _workers.end(), [](const Slot& s) {
        return s.worker->state() == BatchDownloadWorker::STATE_RUNNING;
    });
}

void BatchDownloader::_assignWorkers()
{
    if (_breakOnNext) {
        // Each worker that ends later leads back here, so the error goes out when the last running
        // one has ended.
        if (anyRunning()) return;
        _dispatchError();
        return;
    }
    if (!_stack.empty()) {
        // A copy: a worker's report may reset the batch under this loop.
        std::vector<std::shared_ptr<BatchDownloadWorker>> workers;
        for (const auto& slot : _workers) workers.push_back(slot.worker);
        for (const auto& worker : workers) {
            // run() may report back before it returns, so the state of the batch is checked again
            // before each item.
            if (_stack.empty() || !_isRunning || _isClosing || _breakOnNext) break;
            const unsigned state = worker->state();
            if (state != BatchDownloadWorker::STATE_IDLE && state != BatchDownloadWorker::STATE_COMPLETED) continue;
            // Taken from the back: with A, B and C added and two workers, C and B start first, and
            // A goes to the worker that is free first.
            BatchItem item = std::move(_stack.back());
            _stack.pop_back();
            worker->assign(std::move(item));
            worker->run();
        }
        return;
    }
    // An empty list is not the end yet: workers may still be downloading the items taken last.
    if (!anyRunning()) {
        _initialize();
        dispatchEventWith(QuenloEvents::COMPLETE);
    }
}

void BatchDownloader::onWorkerComplete(const LoadProgress& record)
{
    // The worker has already left the running state, so its bytes are counted here and not a
    // second time through the worker in sendProgress().
    _bytesLoaded += record.total;
    ++_filesLoaded;
    sendProgress();
    if (!_isRunning || isDisposed()) return;
    _assignWorkers();
}

void BatchDownloader::onWorkerError()
{
    _breakOnNext = true;
    _assignWorkers();
}

void BatchDownloader::sendProgress()
{
    if (!hasEventListener(QuenloEvents::PROGRESS)) return;
    std::int64_t loaded = _bytesLoaded;
    for (const auto& slot : _workers) {
        // Completed workers are left out, since their bytes are in _bytesLoaded. With 500 bytes
        // finished, 200 in a running worker and 50 in a failed one, 750 is reported.
        const unsigned state = slot.worker->state();
        if (state == BatchDownloadWorker::STATE_RUNNING || state == BatchDownloadWorker::STATE_ERROR)
            loaded += slot.worker->progressLoaded();
    }
    _tmpProgress.loaded = loaded;
    _tmpProgress.files = _filesLoaded;
    dispatchEventWith(QuenloEvents::PROGRESS, false, _tmpProgress);
}

void BatchDownloader::_dispatchError()
{
    std::string text;
    // The text must be gathered before _initialize() drops the workers. Worker #1 adds a line such
    // as "#1: message".
    for (const auto& slot : _workers) {
        if (slot.worker->state() == BatchDownloadWorker::STATE_ERROR)
            text += slot.worker->name() + ": " + slot.worker->lastErrorMessage + "\n";
    }
    _initialize();
    dispatchEventWith(QuenloEvents::ERROR, false, text);
}

void BatchDownloader::_initialize()
{
    // The list is moved out first, so _workers is already empty while the workers are disposed of.
    // The root directory and the number of workers are settings and stay.
    auto workers = std::move(_workers);
    _workers.clear();
    for (auto& slot : workers) {
        slot.subscriptions->clear();
        slot.worker->dispose();
    }
    _breakOnNext = false;
    _bytesLoaded = 0;
    _filesLoaded = 0;
    _isClosing = false;
    _isRunning = false;
    _destinationIndex.clear();
    _stack.clear();
    _tmpProgress = {};
}

void BatchDownloader::close()
{
    if (_isClosing) return;
    if (!_isRunning) {
        dispatchEventWith(QuenloEvents::CLOSE);
        return;
    }
    _isClosing = true;
    std::vector<std::shared_ptr<BatchDownloadWorker>> workers;
    for (auto& slot : _workers) {
        // Nothing of this worker but its "close" reaches the batch any more.
        slot.subscriptions->clear();
        listenPinned(*slot.subscriptions, *this, *slot.worker, QuenloEvents::CLOSE, [this](Event&) { onWorkerClosed(); });
        workers.push_back(slot.worker);
    }
    for (const auto& worker : workers) {
        // A worker that is not running answers at once, and the last answer
        // resets the batch.
        if (!_isClosing) break;
        worker->close();
    }
}

void BatchDownloader::onWorkerClosed()
{
    // Workers that answer while others are still running change nothing; the last one to stop
    // finds none running and ends the batch.
    if (!_isClosing || anyRunning()) return;
    _initialize();
    dispatchEventWith(QuenloEvents::CLOSE);
}

void BatchDownloader::dispose()
{
    _destinationIndex.clear();
    _rootDirectory.reset();
    _stack.clear();
    auto workers = std::move(_workers);
    _workers.clear();
    for (auto& slot : workers) {
        // Cleared before the worker is disposed of, so that nothing it sends while stopping
        // reaches the batch.
        slot.subscriptions->clear();
        slot.worker->dispose();
    }
    _isRunning = false;
    _isClosing = false;
    removeEventListeners();
    platform::EventDispatcher::dispose();
}

} // namespace quenlo::loader::advanced
