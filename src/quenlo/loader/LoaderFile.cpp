#include "quenlo/loader/LoaderFile.h"

#include "quenlo/errors/ErrorConstants.h"
#include "quenlo/events/EventConstants.h"
#include "quenlo/events/QuenloEvents.h"
#include "quenlo/file/ContentType.h"
#include "quenlo/loader/DecodedImage.h"
#include "quenlo/loader/ImageDecoder.h"
#include "quenlo/loader/LoadProgress.h"
#include "quenlo/loader/Listening.h"

#include "platform/core/Value.h"
#include "platform/file/FileStream.h"
#include "platform/xml/Xml.h"

#include <QImage>
#include <QString>

namespace quenlo::loader {

using errors::ErrorConstants;
using events::EventConstants;
using events::QuenloEvents;
using file::ContentType;
using platform::Event;
using platform::file::FileStream;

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

LoaderFile::LoaderFile() = default;

LoaderFile::~LoaderFile()
{
    _fileStreamSubscriptions.clear();
    _loaderSubscriptions.clear();
    if (_fileStream) _fileStream->dispose();
    if (_loader) _loader->dispose();
}

void LoaderFile::loadUrl(const std::string& url, const std::string& contentType)
{
    _reset();
    _initFileStream();
    auto file = file::File::fromText(url);
    if (!file) return _onFileStreamError(ErrorConstants::NET_COMMUNICATION);
    _loadFileInternal(*file, contentType);
}

void LoaderFile::load(const file::File& file, const std::string& contentType)
{
    _reset();
    _initFileStream();
    if (!file.exists()) return _onFileStreamError(ErrorConstants::NET_COMMUNICATION);
    _loadFileInternal(file, contentType);
}

void LoaderFile::stop()
{
    _reset();
}

void LoaderFile::dispose()
{
    removeEventListeners();
    _reset();
    platform::EventDispatcher::dispose();
}

void LoaderFile::_loadFileInternal(const file::File& file, const std::string& contentType)
{
    ContentType::checkLoadable(contentType);
    _contentType = contentType;
    if (!ContentType::isTextKey(contentType)) {
        listenPinned(_fileStreamSubscriptions, *this, *_fileStream, FileStream::EVENT_PROGRESS,
                                        [this](Event&) { _onFileStreamProgress(); });
    }
    if (hasEventListener(EventConstants::LOADING)) {
        const auto life = lifeline();
        auto stream = _fileStream;
        dispatchEventWith(EventConstants::LOADING);
        // A listener may have stopped, restarted or disposed the loader.
        if (!life.alive() || _fileStream != stream || _contentType != contentType) return;
    }
    _fileStream->open(file.nativePath(), FileStream::Mode::Read);
}

void LoaderFile::_initFileStream()
{
    _resetFileStream();
    _fileStream = std::make_shared<FileStream>();
    listenPinned(_fileStreamSubscriptions, *this, *_fileStream, FileStream::EVENT_ERROR,
                                    [this](Event&) { _onFileStreamError(ErrorConstants::NET_COMMUNICATION); });
    listenPinned(_fileStreamSubscriptions, *this, *_fileStream, FileStream::EVENT_COMPLETE,
                                    [this](Event&) { _onFileStreamComplete(); });
    _fileStreamBytes = QByteArray();
}

void LoaderFile::_resetFileStream()
{
    _fileStreamSubscriptions.clear();
    if (_fileStream) {
        auto stream = std::move(_fileStream);
        stream->dispose();
    }
    // A buffer handed out with "complete" is the receiver's own copy.
    _fileStreamBytes = QByteArray();
}

void LoaderFile::_onFileStreamProgress()
{
    if (_fileStream->bytesAvailable() > 0) _fileStreamBytes += _fileStream->takeAvailable();
    if (hasEventListener(EventConstants::PROGRESS)) {
        dispatchEventWith(EventConstants::PROGRESS, false,
                          LoadProgress{_fileStream->bytesLoaded(), _fileStream->bytesTotal()});
    }
}

void LoaderFile::_onFileStreamComplete()
{
    const std::string key = _contentType;
    if (!ContentType::isTextKey(key) && _fileStream->bytesAvailable() > 0)
        _fileStreamBytes += _fileStream->takeAvailable();

    if (key == ContentType::CTYPE_JSON) {
        auto value = platform::parseJson(utf8Text(_fileStream->takeAvailable()));
        if (!value) return _onFileStreamError(ErrorConstants::NET_UNEXPECTED_DATA);
        completeWith(std::move(*value));
    } else if (key == ContentType::CTYPE_XML) {
        const QByteArray bytes = _fileStream->takeAvailable();
        auto document = std::make_shared<platform::xml::Document>(
            platform::xml::Document::parse(std::string_view(bytes.constData(), bytes.size())));
        if (!document->ok()) return _onFileStreamError(ErrorConstants::NET_UNEXPECTED_DATA);
        completeWith(std::move(document));
    } else if (key == ContentType::CTYPE_IMAGE || key == ContentType::CTYPE_TEXTURE) {
        _initLoader();
        QByteArray bytes = std::move(_fileStreamBytes);
        _fileStreamBytes = QByteArray();
        if (!_loader->start(std::move(bytes))) _onFileStreamError(ErrorConstants::NET_UNEXPECTED_DATA);
    } else if (key == ContentType::CTYPE_TEXT) {
        completeWith(utf8Text(_fileStream->takeAvailable()));
    } else if (key == ContentType::CTYPE_BINARY) {
        completeWith(_fileStreamBytes);
    } else {
        // Not reached: _loadFileInternal refuses every other key.
        _onFileStreamError(ErrorConstants::NET_UNEXPECTED_DATA);
    }
}

void LoaderFile::completeWith(std::any resource)
{
    // Stopped before the event, so that a listener that starts another load
    // from its handler keeps it.
    stop();
    dispatchEventWith(QuenloEvents::COMPLETE, false, std::move(resource));
}

void LoaderFile::_onFileStreamError(const std::string& code)
{
    stop();
    dispatchEventWith(EventConstants::ERROR, false, code);
}

void LoaderFile::_initLoader()
{
    _resetLoader();
    _loader = std::make_shared<ImageDecoder>();
    listenPinned(_loaderSubscriptions, *this, *_loader, ImageDecoder::EVENT_COMPLETE,
                                [this](Event& e) { _onLoaderComplete(*e.dataAs<QImage>()); });
    listenPinned(_loaderSubscriptions, *this, *_loader, ImageDecoder::EVENT_ERROR,
                                [this](Event& e) { _onLoaderError(*e.dataAs<std::string>()); });
}

void LoaderFile::_resetLoader()
{
    _loaderSubscriptions.clear();
    if (!_loader) return;
    auto decoder = std::move(_loader);
    decoder->dispose();
}

void LoaderFile::_onLoaderComplete(const QImage& image)
{
    std::any resource = makeImageResource(_contentType, image);
    if (!resource.has_value()) return _onLoaderError(ErrorConstants::NET_UNEXPECTED_DATA);
    completeWith(std::move(resource));
}

void LoaderFile::_onLoaderError(const std::string& code)
{
    stop();
    dispatchEventWith(EventConstants::ERROR, false, code);
}

void LoaderFile::_reset()
{
    _contentType.clear();
    _resetFileStream();
    _resetLoader();
}

} // namespace quenlo::loader
