#include "quenlo/loader/LoaderURL.h"

#include "quenlo/errors/ErrorConstants.h"
#include "quenlo/events/EventConstants.h"
#include "quenlo/events/QuenloEvents.h"
#include "quenlo/file/ContentType.h"
#include "quenlo/loader/DecodedImage.h"
#include "quenlo/loader/ImageDecoder.h"
#include "quenlo/loader/LoadProgress.h"
#include "quenlo/loader/Listening.h"

#include "platform/core/Value.h"
#include "platform/net/HttpClient.h"
#include "platform/xml/Xml.h"

#include <QByteArray>
#include <QImage>

#include <stdexcept>

namespace quenlo::loader {

using errors::ErrorConstants;
using events::EventConstants;
using events::QuenloEvents;
using file::ContentType;
using platform::Event;

LoaderURL::LoaderURL() = default;

LoaderURL::~LoaderURL()
{
    _urlLoaderSubscriptions.clear();
    _loaderSubscriptions.clear();
    if (_urlLoader) _urlLoader->dispose();
    if (_loader) _loader->dispose();
}

void LoaderURL::load(const platform::net::Request& request, const std::string& contentType)
{
    _reset();
    ContentType::checkLoadable(contentType);

    platform::net::Request req = request;
    req.reading = platform::net::Reading::Whole;
    if (contentType == ContentType::CTYPE_XML) req.contentType = "text/xml";
    if (contentType == ContentType::CTYPE_JSON) req.contentType = "application/json";
    _contentType = contentType;

    if (hasEventListener(EventConstants::LOADING)) {
        const auto life = lifeline();
        dispatchEventWith(EventConstants::LOADING);
        // A listener may have stopped, restarted or disposed the loader.
        if (!life.alive() || _contentType != contentType || _urlLoader) return;
    }
    _initURLLoader(req);
}

void LoaderURL::stop()
{
    _reset();
}

void LoaderURL::dispose()
{
    removeEventListeners();
    _reset();
    platform::EventDispatcher::dispose();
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
    if (hasEventListener(EventConstants::HTTP_STATUS)) {
        dispatchEventWith(EventConstants::HTTP_STATUS, false, head);
        return;
    }
    if (head.status != 200) _onURLLoaderEventError(ErrorConstants::NET_COMMUNICATION);
}

void LoaderURL::_onURLLoaderEventError(const std::string& code)
{
    stop();
    dispatchEventWith(EventConstants::ERROR, false, code);
}

void LoaderURL::_onURLLoaderEventProgress(const platform::net::Progress& progress)
{
    dispatchEventWith(EventConstants::PROGRESS, false,
                      LoadProgress{progress.loaded, progress.total < 0 ? 0 : progress.total});
}

void LoaderURL::_onURLLoaderEventComplete(const platform::net::Response& response)
{
    const std::string& key = _contentType;
    if (key == ContentType::CTYPE_JSON) {
        auto value = platform::parseJson(response.text());
        if (!value) return _onURLLoaderEventError(ErrorConstants::NET_UNEXPECTED_DATA);
        dispatchEventWith(QuenloEvents::COMPLETE, false, std::move(*value));
    } else if (key == ContentType::CTYPE_XML) {
        auto document = std::make_shared<platform::xml::Document>(platform::xml::Document::parse(response.body));
        if (!document->ok()) return _onURLLoaderEventError(ErrorConstants::NET_UNEXPECTED_DATA);
        dispatchEventWith(QuenloEvents::COMPLETE, false, std::move(document));
    } else if (key == ContentType::CTYPE_IMAGE || key == ContentType::CTYPE_TEXTURE) {
        _initLoader();
        if (!_loader->start(QByteArray::fromStdString(response.body)))
            _onURLLoaderEventError(ErrorConstants::NET_UNEXPECTED_DATA);
    } else if (key == ContentType::CTYPE_TEXT) {
        dispatchEventWith(QuenloEvents::COMPLETE, false, response.text());
    } else if (key == ContentType::CTYPE_BINARY) {
        dispatchEventWith(QuenloEvents::COMPLETE, false, QByteArray::fromStdString(response.body));
    } else {
        // Not reached: load() refuses every other key. Should it happen, the
        // load ends with an error rather than waiting for ever.
        _onURLLoaderEventError(ErrorConstants::NET_UNEXPECTED_DATA);
    }
}

void LoaderURL::_initLoader()
{
    _resetLoader();
    _loader = std::make_shared<ImageDecoder>();
    listenPinned(_loaderSubscriptions, *this, *_loader, ImageDecoder::EVENT_COMPLETE,
                                [this](Event& e) { _onLoaderComplete(*e.dataAs<QImage>()); });
    listenPinned(_loaderSubscriptions, *this, *_loader, ImageDecoder::EVENT_ERROR,
                                [this](Event& e) { _onLoaderError(*e.dataAs<std::string>()); });
}

void LoaderURL::_resetLoader()
{
    _loaderSubscriptions.clear();
    if (!_loader) return;
    auto decoder = std::move(_loader);
    decoder->dispose();
}

void LoaderURL::_onLoaderComplete(const QImage& image)
{
    std::any resource = makeImageResource(_contentType, image);
    if (!resource.has_value()) return _onLoaderError(ErrorConstants::NET_UNEXPECTED_DATA);
    dispatchEventWith(QuenloEvents::COMPLETE, false, std::move(resource));
}

void LoaderURL::_onLoaderError(const std::string& code)
{
    stop();
    dispatchEventWith(EventConstants::ERROR, false, code);
}

void LoaderURL::_reset()
{
    _contentType.clear();
    _resetLoader();
    _resetURLLoader();
}

} // namespace quenlo::loader
