/*
 * Turns one batch item at a time into a call on its downloader and passes that downloader's events
 * on as its own. assign() puts the item in place and run() starts it. After completion or an error
 * a new item can be assigned; without one, run() after an error retries the old item. The state
 * changes before "complete" and "error" go out, because the batch reads it inside its handlers.
 */
#include "quenlo/loader/advanced/BatchDownloadWorker.h"

#include "quenlo/events/QuenloEvents.h"
#include "quenlo/loader/advanced/AdvancedDownloader.h"
#include "quenlo/loader/Listening.h"

#include <stdexcept>

namespace quenlo::loader::advanced {


using events::QuenloEvents;
using platform::Event;

BatchDownloadWorker::BatchDownloadWorker(std::string name)
    : _name(std::move(name)), _downloader(std::make_shared<AdvancedDownloader>())
{
}

BatchDownloadWorker::~BatchDownloadWorker()
{
    _downloaderSubscriptions.clear();
    _closeSubscriptions.clear();
    if (_downloader) _downloader->dispose();
}

std::int64_t BatchDownloadWorker::progressLoaded() const
{
    return _downloader ? _downloader->streamProgressLoaded() : 0;
}

std::int64_t BatchDownloadWorker::progressTotal() const
{
    return _downloader ? _downloader->streamProgressTotal() : 0;
}

void BatchDownloadWorker::assign(BatchItem item)
{
    if (_state == STATE_RUNNING) throw std::logic_error("Cannot assign worker while running");
    // Leaving the error state matters: run() would otherwise retry the downloader's old request
    // instead of starting the new item.
    _state = STATE_IDLE;
    _currentItem = std::move(item);
}

void BatchDownloadWorker::listenToDownloader()
{
    // The downloader is kept between items, so a second set of listeners would pass each event on
    // twice.
    if (_listening) return;
    _listening = true;
    auto& d = *_downloader;
    listenPinned(_downloaderSubscriptions, *this, d, QuenloEvents::ERROR, [this](Event& e) {
        lastErrorMessage = *e.dataAs<std::string>();
        _state = STATE_ERROR;
        dispatchEventWith(QuenloEvents::ERROR, false, lastErrorMessage);
    });
    listenPinned(_downloaderSubscriptions, *this, d, QuenloEvents::PROGRESS, [this](Event& e) {
        dispatchEventWith(QuenloEvents::PROGRESS, false, e.data());
    });
    listenPinned(_downloaderSubscriptions, *this, d, QuenloEvents::COMPLETE, [this](Event& e) {
        _state = STATE_COMPLETED;
        dispatchEventWith(QuenloEvents::COMPLETE, false, e.data());
    });
}

void BatchDownloadWorker::run()
{
    if (!_downloader || !_currentItem) return;
    if (_state == STATE_RUNNING) return;
    if (_state == STATE_ERROR) {
        _state = STATE_RUNNING;
        _downloader->retry();
        return;
    }
    listenToDownloader();
    // Set before the download starts, so that a failure reported during the call is not
    // overwritten with "running".
    _state = STATE_RUNNING;
    const BatchItem& item = *_currentItem;
    if (const auto* request = std::get_if<platform::net::Request>(&item.source)) {
        _downloader->downloadToUrl(*request, item.destination, item.expectedSize);
    } else {
        // Text sources share the worker's one GET request.
        _urlRequest.url = std::get<std::string>(item.source);
        _downloader->downloadToUrl(_urlRequest, item.destination, item.expectedSize);
    }
}

void BatchDownloadWorker::close()
{
    if (_isClosing) return;
    // A running download has to be waited for; in the other states "close" is sent at once and the
    // state stays as it is.
    if (_state == STATE_RUNNING && _downloader) {
        _isClosing = true;
        listenPinned(_closeSubscriptions, *this, *_downloader, QuenloEvents::CLOSE, [this](Event&) { onDownloaderClosed(); });
        _downloader->close();
        return;
    }
    dispatchEventWith(QuenloEvents::CLOSE);
}

void BatchDownloadWorker::onDownloaderClosed()
{
    _closeSubscriptions.clear();
    _isClosing = false;
    // The batch looks for running workers when "close" arrives, so this one must be idle before
    // the event goes out.
    _state = STATE_IDLE;
    dispatchEventWith(QuenloEvents::CLOSE);
}

void BatchDownloadWorker::dispose()
{
    _downloaderSubscriptions.clear();
    _closeSubscriptions.clear();
    if (_downloader) {
        // With _downloader null, a later run() does nothing and the progress getters return 0.
        auto downloader = std::move(_downloader);
        downloader->dispose();
    }
    _currentItem.reset();
    _urlRequest = {};
    removeEventListeners();
    platform::EventDispatcher::dispose();
}

} // namespace quenlo::loader::advanced
