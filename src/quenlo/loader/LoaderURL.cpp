/*
 * Sends one request through the current HTTP client and turns its events into loader events.
 * load() resets, checks the content type, adapts a copy of the request and announces "loading";
 * _initURLLoader then sends it and subscribes. Without an "http-status" listener a status other
 * than 200 ends the load, while a completed response goes to _decodeBody. The request stays in
 * _urlLoader until a reset or the destructor disposes it, with its handlers removed first.
 */
#include "quenlo/loader/LoaderURL.h"

#include "quenlo/errors/ErrorConstants.h"
#include "quenlo/events/EventConstants.h"
#include "quenlo/file/ContentType.h"
#include "quenlo/loader/LoadProgress.h"
#include "quenlo/loader/Listening.h"

#include "platform/net/HttpClient.h"

#include <QByteArray>

namespace quenlo::loader {

using errors::ErrorConstants;
using events::EventConstants;
using file::ContentType;
using platform::Event;

LoaderURL::LoaderURL() = default;

LoaderURL::~LoaderURL()
{
    _urlLoaderSubscriptions.clear();
    if (_urlLoader) _urlLoader->dispose();
}

void LoaderURL::load(const platform::net::Request& request, const std::string& contentType)
{
    _reset();
    // Comes after the reset, so a refused type still abandons the load that was running.
    ContentType::checkLoadable(contentType);

    platform::net::Request req = request;
    // Set whatever the caller chose, because _onURLLoaderEventComplete decodes response.body in
    // one piece.
    req.reading = platform::net::Reading::Whole;
    // For these two keys a content type set by the caller is overwritten; for other keys the
    // caller's value is kept.
    if (contentType == ContentType::CTYPE_XML) req.contentType = "text/xml";
    if (contentType == ContentType::CTYPE_JSON) req.contentType = "application/json";
    _contentType = contentType;

    if (hasEventListener(EventConstants::LOADING)) {
        const auto life = lifeline();
        // The reset left _urlLoader null, so finding one after the dispatch means that a listener
        // has started another load, even one with the same content type.
        dispatchEventWith(EventConstants::LOADING);
        // A listener may have stopped, restarted or disposed the loader.
        if (!life.alive() || _contentType != contentType || _urlLoader) return;
    }
    _initURLLoader(req);
}

void LoaderURL::_initURLLoader(const platform::net::Request& request)
{
    _resetURLLoader();
    using platform::net::HttpRequest;
    _urlLoader = platform::net::HttpClient::current().send(request);
    auto& r = *_urlLoader;
    listenPinned(_urlLoaderSubscriptions, *this, r, HttpRequest::EVENT_COMPLETE, [this](Event& e) {
        _onURLLoaderEventComplete(*e.dataAs<platform::net::Response>());
    });
    listenPinned(_urlLoaderSubscriptions, *this, r, HttpRequest::EVENT_STATUS, [this](Event& e) {
        _onURLLoaderEventHttpStatus(*e.dataAs<platform::net::ResponseHead>());
    });
    // I/O and security failures both arrive here.
    listenPinned(_urlLoaderSubscriptions, *this, r, HttpRequest::EVENT_ERROR,
                                   [this](Event&) { _onURLLoaderEventError(ErrorConstants::NET_COMMUNICATION); });
    listenPinned(_urlLoaderSubscriptions, *this, r, HttpRequest::EVENT_PROGRESS, [this](Event& e) {
        _onURLLoaderEventProgress(*e.dataAs<platform::net::Progress>());
    });
}

void LoaderURL::_resetURLLoader()
{
    _urlLoaderSubscriptions.clear();
    if (!_urlLoader) return;
    // The request is pinned while it reports, so it may go from inside its
    // own event.
    auto request = std::move(_urlLoader);
    request->dispose();
}

void LoaderURL::_onURLLoaderEventHttpStatus(const platform::net::ResponseHead& head)
{
    // With a listener a 404 is only reported and its body is decoded later. Without one only 200
    // passes, so 204 ends in an error just as 404 does.
    if (hasEventListener(EventConstants::HTTP_STATUS)) {
        dispatchEventWith(EventConstants::HTTP_STATUS, false, head);
        return;
    }
    if (head.status != 200) _onURLLoaderEventError(ErrorConstants::NET_COMMUNICATION);
}

void LoaderURL::_onURLLoaderEventError(const std::string& code)
{
    _fail(code);
}

void LoaderURL::_onURLLoaderEventProgress(const platform::net::Progress& progress)
{
    // A negative total is reported as 0: 512 loaded of -1 becomes 512 of 0, so a listener has to
    // test the total before dividing by it.
    dispatchEventWith(EventConstants::PROGRESS, false,
                      LoadProgress{progress.loaded, progress.total < 0 ? 0 : progress.total});
}

void LoaderURL::_onURLLoaderEventComplete(const platform::net::Response& response)
{
    // fromStdString copies by length, so zero bytes inside the body survive and the array does not
    // depend on the response.
    _decodeBody(QByteArray::fromStdString(response.body));
}

void LoaderURL::_reset()
{
    LoaderBackEnd::_reset();
    _resetURLLoader();
}

} // namespace quenlo::loader
