/*
 * Turns a complete body into one resource or one error code. _decodeBody() picks the branch by
 * _contentType: JSON, XML, text and bytes finish inside the call, while pictures wait for an
 * ImageDecoder whose events come back through _onLoaderComplete() and _onLoaderError(). Failures
 * go through _fail(), which resets the shared state before it reports. _contentType must therefore
 * stay set until a picture has been decoded.
 */
#include "quenlo/loader/LoaderBackEnd.h"

#include "quenlo/errors/ErrorConstants.h"
#include "quenlo/events/EventConstants.h"
#include "quenlo/events/QuenloEvents.h"
#include "quenlo/file/ContentType.h"
#include "quenlo/loader/DecodedImage.h"
#include "quenlo/loader/ImageDecoder.h"
#include "quenlo/loader/Listening.h"

#include "platform/core/Value.h"
#include "platform/xml/Xml.h"

#include <QImage>
#include <QString>

#include <string_view>

namespace quenlo::loader {

using errors::ErrorConstants;
using events::EventConstants;
using events::QuenloEvents;
using file::ContentType;
using platform::Event;

namespace {

// The bytes as UTF-8 text: a byte-order mark is dropped and invalid
// sequences are replaced, as for a text that came over HTTP.
std::string utf8Text(const QByteArray& bytes)
{
    QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF")) view = view.sliced(3);
    return QString::fromUtf8(view).toStdString();
}

} // namespace

LoaderBackEnd::LoaderBackEnd() = default;

LoaderBackEnd::~LoaderBackEnd()
{
    // Subscriptions go first, so that disposing the decoder cannot call back into an object being
    // destroyed.
    _loaderSubscriptions.clear();
    if (_loader) _loader->dispose();
}

void LoaderBackEnd::stop()
{
    _reset();
}

void LoaderBackEnd::dispose()
{
    // Listeners are removed before the reset, so nothing sent during the teardown reaches them.
    removeEventListeners();
    _reset();
    platform::EventDispatcher::dispose();
}

void LoaderBackEnd::_decodeBody(QByteArray body)
{
    // This is a reference, and _fail() clears _contentType through stop(), so the key must not be
    // read once a branch has ended the load.
    const std::string& key = _contentType;
    if (key == ContentType::CTYPE_JSON) {
        auto value = platform::parseJson(utf8Text(body));
        if (!value) return _fail(ErrorConstants::NET_UNEXPECTED_DATA);
        _completeWith(std::move(*value));
    } else if (key == ContentType::CTYPE_XML) {
        // The parser gets the raw bytes rather than utf8Text(), so invalid UTF-8 is refused
        // instead of being silently replaced.
        auto document = std::make_shared<platform::xml::Document>(
            platform::xml::Document::parse(std::string_view(body.constData(), body.size())));
        if (!document->ok()) return _fail(ErrorConstants::NET_UNEXPECTED_DATA);
        _completeWith(std::move(document));
    } else if (key == ContentType::CTYPE_IMAGE || key == ContentType::CTYPE_TEXTURE) {
        _initLoader();
        // An empty body ends here, since start() answers false for it and no event would follow.
        if (!_loader->start(std::move(body))) _fail(ErrorConstants::NET_UNEXPECTED_DATA);
    } else if (key == ContentType::CTYPE_TEXT) {
        _completeWith(utf8Text(body));
    } else if (key == ContentType::CTYPE_BINARY) {
        _completeWith(std::move(body));
    } else {
        // Not reached: both back-ends refuse every other key before they
        // load. Should it happen, the load ends with an error rather than
        // waiting for ever.
        _fail(ErrorConstants::NET_UNEXPECTED_DATA);
    }
}

void LoaderBackEnd::_completeWith(std::any resource)
{
    dispatchEventWith(QuenloEvents::COMPLETE, false, std::move(resource));
}

void LoaderBackEnd::_fail(const std::string& code)
{
    // Stopping first means a listener that begins a new load from its "error" handler does not
    // have that load reset afterwards.
    stop();
    dispatchEventWith(EventConstants::ERROR, false, code);
}

void LoaderBackEnd::_reset()
{
    _contentType.clear();
    _resetLoader();
}

void LoaderBackEnd::_initLoader()
{
    _resetLoader();
    _loader = std::make_shared<ImageDecoder>();
    listenPinned(_loaderSubscriptions, *this, *_loader, ImageDecoder::EVENT_COMPLETE,
                 [this](Event& e) { _onLoaderComplete(*e.dataAs<QImage>()); });
    listenPinned(_loaderSubscriptions, *this, *_loader, ImageDecoder::EVENT_ERROR,
                 [this](Event& e) { _onLoaderError(*e.dataAs<std::string>()); });
}

void LoaderBackEnd::_resetLoader()
{
    _loaderSubscriptions.clear();
    if (!_loader) return;
    // The member is emptied before dispose() runs, so a nested call finds no decoder and returns
    // early.
    auto decoder = std::move(_loader);
    decoder->dispose();
}

void LoaderBackEnd::_onLoaderComplete(const QImage& image)
{
    // The key is read when the decode finishes, not when it started.
    std::any resource = makeImageResource(_contentType, image);
    if (!resource.has_value()) return _onLoaderError(ErrorConstants::NET_UNEXPECTED_DATA);
    _completeWith(std::move(resource));
}

void LoaderBackEnd::_onLoaderError(const std::string& code)
{
    _fail(code);
}

} // namespace quenlo::loader
