/*
 * Each load drops the old stream, creates a new one, checks the file and the content type,
 * announces "loading" and then opens the stream; the rest runs from the stream's events. Byte keys
 * are drained into _fileStreamBytes at every progress event, text keys only at completion, and
 * both end in _decodeBody. A failed existence check and a stream error share one path through
 * _onFileStreamError to _fail. Handlers are removed before the stream they belong to is disposed.
 */
#include "quenlo/loader/LoaderFile.h"

#include "quenlo/errors/ErrorConstants.h"
#include "quenlo/events/EventConstants.h"
#include "quenlo/file/ContentType.h"
#include "quenlo/loader/LoadProgress.h"
#include "quenlo/loader/Listening.h"

#include "platform/file/FileStream.h"

namespace quenlo::loader {

using errors::ErrorConstants;
using events::EventConstants;
using file::ContentType;
using platform::Event;
using platform::file::FileStream;

LoaderFile::LoaderFile() = default;

LoaderFile::~LoaderFile()
{
    // Handlers capture this, so they go before the stream is disposed and can report anything.
    _fileStreamSubscriptions.clear();
    if (_fileStream) _fileStream->dispose();
}

void LoaderFile::loadUrl(const std::string& url, const std::string& contentType)
{
    _reset();
    _initFileStream();
    auto file = file::File::fromText(url);
    // The error is dispatched from inside this call, so listeners must be registered before it.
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

void LoaderFile::_loadFileInternal(const file::File& file, const std::string& contentType)
{
    // Throws before the key is stored and before anything is opened; the fresh stream then stays
    // idle until the next reset.
    ContentType::checkLoadable(contentType);
    _contentType = contentType;
    // Text keys get no progress subscription, so for them _fileStreamBytes stays empty until
    // completion.
    if (!ContentType::isTextKey(contentType)) {
        listenPinned(_fileStreamSubscriptions, *this, *_fileStream, FileStream::EVENT_PROGRESS,
                                        [this](Event&) { _onFileStreamProgress(); });
    }
    if (hasEventListener(EventConstants::LOADING)) {
        const auto life = lifeline();
        // Holding the old stream keeps its address in use. If a listener starts another load,
        // _fileStream differs from this one and the outer call returns without opening anything.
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
        // The member is null while dispose() runs, and the local reference keeps the stream alive
        // until it returns.
        auto stream = std::move(_fileStream);
        stream->dispose();
    }
    // A buffer handed out with "complete" is the receiver's own copy.
    _fileStreamBytes = QByteArray();
}

void LoaderFile::_onFileStreamProgress()
{
    // Bytes and counts are read before the dispatch and nothing touches the stream after it,
    // because a listener may stop the loader and so empty _fileStream.
    if (_fileStream->bytesAvailable() > 0) _fileStreamBytes += _fileStream->takeAvailable();
    if (hasEventListener(EventConstants::PROGRESS)) {
        dispatchEventWith(EventConstants::PROGRESS, false,
                          LoadProgress{_fileStream->bytesLoaded(), _fileStream->bytesTotal()});
    }
}

void LoaderFile::_onFileStreamComplete()
{
    // The text keys read nothing before the end: their bytes all wait in the
    // stream.
    if (_fileStream->bytesAvailable() > 0) _fileStreamBytes += _fileStream->takeAvailable();
    // The body leaves the member before decoding, because a listener reached from there may start
    // another load that uses the same buffer.
    QByteArray body = std::move(_fileStreamBytes);
    _fileStreamBytes = QByteArray();
    _decodeBody(std::move(body));
}

void LoaderFile::_completeWith(std::any resource)
{
    stop();
    LoaderBackEnd::_completeWith(std::move(resource));
}

void LoaderFile::_onFileStreamError(const std::string& code)
{
    _fail(code);
}

void LoaderFile::_reset()
{
    _resetFileStream();
    LoaderBackEnd::_reset();
}

} // namespace quenlo::loader
