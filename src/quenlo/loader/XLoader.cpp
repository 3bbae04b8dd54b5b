/*
 * Picks a URL or a file back-end for one source, runs the load in it and passes the back-end's
 * events on as its own. The load() overloads reset, store the content type, check the source type
 * and go on to _loadUri or _loadFile, which note in _relays which optional events have listeners,
 * create the back-end, subscribe and start it. The outcome comes back through listenToOutcome,
 * which saves the payload, stops the loader and only then dispatches.
 */
#include "quenlo/loader/XLoader.h"

#include "quenlo/events/EventConstants.h"
#include "quenlo/events/QuenloEvents.h"
#include "quenlo/loader/LoaderFile.h"
#include "quenlo/loader/LoaderURL.h"
#include "quenlo/loader/Listening.h"

#include "platform/file/FilePath.h"

#include <stdexcept>

namespace quenlo::loader {

using events::EventConstants;
using events::QuenloEvents;
using platform::Event;

namespace {

// Accepts no type or one of the two keys; whether the key fits a request or a File is tested by
// those overloads themselves.
void checkSourceType(const std::optional<std::string>& sourceType)
{
    if (sourceType && *sourceType != XLoader::TYPE_URL && *sourceType != XLoader::TYPE_FILE)
        throw std::invalid_argument("Parameter sourceType must be t-url, t-file or null");
}

} // namespace

XLoader::XLoader() = default;

XLoader::~XLoader()
{
    // The handlers capture this, so they are removed before a back-end is disposed.
    _backEndSubscriptions.clear();
    if (_fileLoader) _fileLoader->dispose();
    if (_urlLoader) _urlLoader->dispose();
}

void XLoader::load(const platform::net::Request& source, const std::string& contentType,
                   const std::optional<std::string>& sourceType)
{
    // The reset precedes the checks, so a call that throws for its sourceType has already
    // abandoned the earlier load.
    _reset();
    _contentType = contentType;
    checkSourceType(sourceType);
    if (sourceType && *sourceType != TYPE_URL)
        throw std::invalid_argument("Source must be a string or URLRequest");
    _loadUri(source);
}

void XLoader::load(const file::File& source, const std::string& contentType,
                   const std::optional<std::string>& sourceType)
{
    _reset();
    _contentType = contentType;
    checkSourceType(sourceType);
    if (sourceType && *sourceType != TYPE_FILE) throw std::invalid_argument("Source must be a string or File");
    // With the pointer set, _loadFile uses the File and ignores the path text.
    _loadFile(source.nativePath(), &source);
}

void XLoader::load(const std::string& source, const std::string& contentType,
                   const std::optional<std::string>& sourceType)
{
    _reset();
    _contentType = contentType;
    checkSourceType(sourceType);
    // An explicit type wins over the text. Without one, a bare path such as "/tmp/a.txt" is no
    // file URL and therefore goes to the URL back-end; it needs "t-file" to be read from disk.
    const std::string type = sourceType ? *sourceType : _detectUrlScheme(source);
    if (type == TYPE_FILE) {
        _loadFile(source, nullptr);
    } else {
        _loadUri(platform::net::Request::get(source));
    }
}

std::string XLoader::_detectUrlScheme(const std::string& text) const
{
    return platform::file::isFileUrl(text) ? TYPE_FILE : TYPE_URL;
}

void XLoader::_loadUri(const platform::net::Request& request)
{
    // Relays may be subscribed only where this loader has a listener, because the back-end asks
    // the same question of itself. An unconditional "http-status" relay would make LoaderURL see a
    // listener and decode the body of a 404 instead of failing.
    _relays = {hasEventListener(EventConstants::PROGRESS), hasEventListener(EventConstants::LOADING),
               hasEventListener(EventConstants::HTTP_STATUS)};
    _initURLLoader();
    listenToOutcome(*_urlLoader);
    // A listener may stop this loader from inside the call below, which empties _urlLoader; the
    // local reference keeps the back-end alive until its load() returns.
    auto backEnd = _urlLoader;
    backEnd->load(request, _contentType.value_or(std::string()));
}

void XLoader::_loadFile(const std::string& pathOrUrl, const file::File* file)
{
    _relays = {hasEventListener(EventConstants::PROGRESS), hasEventListener(EventConstants::LOADING), false};
    _initFileLoader();
    listenToOutcome(*_fileLoader);
    auto backEnd = _fileLoader;
    if (file) {
        backEnd->load(*file, _contentType.value_or(std::string()));
    } else {
        backEnd->loadUrl(pathOrUrl, _contentType.value_or(std::string()));
    }
}

void XLoader::listenToOutcome(platform::EventDispatcher& backEnd)
{
    // The back-end's outcome: the loader stops (the back-end goes) and then
    // tells its own listeners, who may start the next load at once.
    listenPinned(_backEndSubscriptions, *this, backEnd, EventConstants::ERROR, [this](Event& e) {
        // The payload is copied first because stop() disposes the back-end that sent the event.
        std::any code = e.data();
        stop();
        dispatchEventWith(EventConstants::ERROR, false, std::move(code));
    });
    listenPinned(_backEndSubscriptions, *this, backEnd, QuenloEvents::COMPLETE, [this](Event& e) {
        std::any resource = e.data();
        stop();
        // Nothing here touches the loader after the dispatch, so a load started by a listener
        // keeps running.
        dispatchEventWith(QuenloEvents::COMPLETE, false, std::move(resource));
    });
    if (_relays.progress) {
        listenPinned(_backEndSubscriptions, *this, backEnd, EventConstants::PROGRESS, [this](Event& e) {
            dispatchEventWith(EventConstants::PROGRESS, false, e.data());
        });
    }
}

void XLoader::_initURLLoader()
{
    _resetURLLoader();
    _urlLoader = std::make_shared<LoaderURL>();
    // This relay has to be in place before the back-end's load(), which sends "loading" from
    // inside that call.
    if (_relays.loading) {
        listenPinned(_backEndSubscriptions, *this, *_urlLoader, EventConstants::LOADING,
                                     [this](Event&) { dispatchEventWith(EventConstants::LOADING); });
    }
    if (_relays.httpStatus) {
        listenPinned(_backEndSubscriptions, *this, *_urlLoader, EventConstants::HTTP_STATUS, [this](Event& e) {
            dispatchEventWith(EventConstants::HTTP_STATUS, false, e.data());
        });
    }
    // A change to useCache during a load reaches only the next back-end.
    _urlLoader->useCache = useCache;
}

void XLoader::_resetURLLoader()
{
    if (!_urlLoader) return;
    // The member is emptied before dispose(), so a nested reset finds nothing to dispose again.
    auto backEnd = std::move(_urlLoader);
    backEnd->dispose();
}

void XLoader::_initFileLoader()
{
    _resetFileLoader();
    _fileLoader = std::make_shared<LoaderFile>();
    if (_relays.loading) {
        listenPinned(_backEndSubscriptions, *this, *_fileLoader, EventConstants::LOADING,
                                     [this](Event&) { dispatchEventWith(EventConstants::LOADING); });
    }
}

void XLoader::_resetFileLoader()
{
    if (!_fileLoader) return;
    auto backEnd = std::move(_fileLoader);
    backEnd->dispose();
}

void XLoader::_reset()
{
    // Clears the key too, which is why load() stores the new one only after this call. The
    // handlers go before the back-ends, so that disposing them passes no event on.
    _contentType.reset();
    _backEndSubscriptions.clear();
    _resetFileLoader();
    _resetURLLoader();
}

void XLoader::stop()
{
    _reset();
}

void XLoader::dispose()
{
    // With the listeners gone first, nothing that happens during the teardown reaches them. The
    // base class comes last, when no back-end is left to call into this object.
    removeEventListeners();
    stop();
    platform::EventDispatcher::dispose();
}

} // namespace quenlo::loader
