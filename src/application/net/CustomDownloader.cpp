#include "application/net/CustomDownloader.h"

#include "platform/file/FileSystem.h"
#include "platform/net/HttpClient.h"

#include <QByteArray>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <utility>

namespace application::net {

using platform::Event;
using platform::guarded;
using platform::file::FileStream;
using platform::net::HttpRequest;

CustomDownloader::CustomDownloader(platform::net::Request request, std::string targetPath)
    : _request(std::move(request)), _targetPath(std::move(targetPath)), _speedMonitor(std::make_shared<SpeedMonitor>())
{
    _request.reading = platform::net::Reading::Streamed;
}

CustomDownloader::~CustomDownloader()
{
    _subscriptions.clear();
    if (_http) _http->dispose();
    if (_filestream) _filestream->dispose();
}

bool CustomDownloader::download()
{
    auto pin = lifeline().pin();
    if (isDisposed() || _downloading || _closing) return false;
    _downloading = true;
    _finished = false;
    _writing = false;

    // Whatever stood under the target or a temporary name before goes first.
    if (platform::file::exists(_targetPath)) (void)platform::file::deleteFile(_targetPath);
    removeTemporary();

    try {
        _filestream = std::make_shared<FileStream>();
        _subscriptions.listen(*_filestream, FileStream::EVENT_DRAIN, guarded(*this, [this](Event&) { onDrain(); }));
        _subscriptions.listen(*_filestream, FileStream::EVENT_ERROR,
                              guarded(*this, [this](Event&) { onStreamError(); }));
        _subscriptions.listen(*_filestream, FileStream::EVENT_CLOSE,
                              guarded(*this, [this](Event&) { onStreamClosed(); }));
        _filestream->open(temporaryPath(), FileStream::Mode::Write);

        _http = platform::net::HttpClient::current().send(_request);
        _subscriptions.listen(*_http, HttpRequest::EVENT_STATUS, guarded(*this, [this](Event& e) {
                                  if (const auto* head = e.dataAs<platform::net::ResponseHead>()) onStatus(*head);
                              }));
        _subscriptions.listen(*_http, HttpRequest::EVENT_PROGRESS, guarded(*this, [this](Event& e) {
                                  if (const auto* p = e.dataAs<platform::net::Progress>()) onProgress(*p);
                              }));
        _subscriptions.listen(*_http, HttpRequest::EVENT_COMPLETE,
                              guarded(*this, [this](Event&) { onTransferComplete(); }));
        _subscriptions.listen(*_http, HttpRequest::EVENT_ERROR, guarded(*this, [this](Event&) { reset(ERROR); }));
    } catch (const std::exception& e) {
        std::cerr << "Download not started: " << e.what() << std::endl;
        reset(ERROR);
        return false;
    }
    return true;
}

void CustomDownloader::stop()
{
    auto pin = lifeline().pin();
    if (isDisposed()) return;
    if (_closing) {
        // The file is closing already; what follows is the stop.
        _pendingEvent = STOP;
        return;
    }
    reset(STOP);
}

void CustomDownloader::onStatus(const platform::net::ResponseHead& head)
{
    if (!_downloading) return;
    _responseStatus = head.status;
    // The connection is open and answering: the rate counts from here.
    _speedMonitor->start();
    dispatchEventWith(HTTP_STATUS);
}

void CustomDownloader::onProgress(const platform::net::Progress& progress)
{
    if (!_downloading || _finished) return;
    _speedMonitor->setLastProgress(static_cast<std::uint32_t>(progress.loaded));
    writeChunk(progress);
}

void CustomDownloader::writeChunk(const platform::net::Progress& progress)
{
    if (_writing || !_http || _http->bytesAvailable() <= CHUNK_THRESHOLD) return;
    try {
        writeAvailable();
    } catch (const std::exception& e) {
        std::cerr << "Download chunk not written: " << e.what() << std::endl;
        reset(ERROR);
        return;
    }
    dispatchEventWith(PROGRESS, false, progress);
}

void CustomDownloader::writeAvailable()
{
    std::string bytes = _http->read();
    if (bytes.empty()) return;
    _writing = true;
    _filestream->write(QByteArray::fromStdString(bytes));
}

void CustomDownloader::onTransferComplete()
{
    if (!_downloading) return;
    _finished = true;
    try {
        // A body cut short is never a whole file, whatever the transport let through.
        const platform::net::Progress progress = _http->progress();
        if (progress.total >= 0 && progress.loaded < progress.total) {
            reset(ERROR);
            return;
        }
        // The last bytes queue behind a chunk still being written; closing
        // the file lets every queued write finish first.
        writeAvailable();
    } catch (const std::exception& e) {
        std::cerr << "Download end not written: " << e.what() << std::endl;
        reset(ERROR);
        return;
    }
    reset(COMPLETE);
}

void CustomDownloader::onDrain()
{
    _writing = false;
    // What arrived during the write waits in the request's bounded buffer.
    // Once that is full the connection pauses and sends no more progress, so
    // the drain takes it; otherwise the download would wait for ever.
    if (_downloading && !_finished && _http) writeChunk(_http->progress());
}

void CustomDownloader::onStreamError()
{
    if (_closing) {
        // A write that failed while the file closed: the file is not whole.
        if (_pendingEvent == COMPLETE) _pendingEvent = ERROR;
        return;
    }
    if (_downloading) reset(ERROR);
}

void CustomDownloader::onStreamClosed()
{
    if (!_closing) return;
    finishClosed();
}

void CustomDownloader::reset(const char* event)
{
    if (_http) {
        auto http = std::move(_http);
        http->dispose();
    }
    _speedMonitor->stop();
    _downloading = false;
    _finished = false;
    _writing = false;

    if (_filestream && (_filestream->isOpen() || _filestream->isClosing())) {
        _closing = true;
        _pendingEvent = event;
        _filestream->close();
        return;
    }
    _closing = true;
    _pendingEvent = event;
    finishClosed();
}

void CustomDownloader::finishClosed()
{
    _closing = false;
    const char* event = _pendingEvent;
    _pendingEvent = nullptr;
    if (_filestream) {
        _subscriptions.clear();
        auto stream = std::move(_filestream);
        stream->dispose();
    }

    if (event == COMPLETE) {
        std::error_code ec;
        // A rename within one folder replaces the target in one step.
        std::filesystem::rename(temporaryPath(), _targetPath, ec);
        if (ec) {
            std::cerr << "Download not moved into place: " << ec.message() << std::endl;
            event = ERROR;
        }
    }
    if (event != COMPLETE) removeTemporary();
    if (event) dispatchEventWith(event);
}

void CustomDownloader::removeTemporary()
{
    const std::string temporary = temporaryPath();
    if (platform::file::exists(temporary)) (void)platform::file::deleteFile(temporary);
}

void CustomDownloader::dispose()
{
    if (isDisposed()) return;
    _subscriptions.clear();
    if (_http) {
        auto http = std::move(_http);
        http->dispose();
    }
    const bool hadFile = _filestream != nullptr;
    if (_filestream) {
        auto stream = std::move(_filestream);
        stream->dispose();
    }
    _speedMonitor->dispose();
    _downloading = _finished = _writing = _closing = false;
    _pendingEvent = nullptr;
    if (hadFile) removeTemporary();
    EventDispatcher::dispose();
}

} // namespace application::net
