/*
 * Runs a small state machine around one file stream: idle, opening, ready, writing, closing.
 * Chunks wait in a queue and are handed to the stream one at a time; the next goes out when the
 * stream reports no pending bytes. Opening, writing and closing each have their own set of
 * subscriptions, dropped when the phase ends, so a late event of one phase does not act in the
 * next. Chunks may be queued before the file is open. close() does not wait for the queue, so a
 * caller that wants it written waits for "complete" first.
 */
#include "quenlo/loader/advanced/AdvancedFileWriter.h"

#include "quenlo/events/QuenloEvents.h"
#include "quenlo/loader/Listening.h"

#include "platform/core/Disposable.h"
#include "platform/file/FileError.h"
#include "platform/file/FileStream.h"
#include "platform/file/FileSystem.h"

#include <stdexcept>

namespace quenlo::loader::advanced {


using events::QuenloEvents;
using platform::Event;
using platform::file::FileStream;

AdvancedFileWriter::AdvancedFileWriter() : _fileStream(std::make_shared<FileStream>()) {}

AdvancedFileWriter::~AdvancedFileWriter()
{
    _openSubscriptions.clear();
    _writeSubscriptions.clear();
    _closeSubscriptions.clear();
    _fileStream->dispose();
}

std::string AdvancedFileWriter::describe(const char* action, const platform::file::Error& error) const
{
    // Error number 5 with the text "denied" gives "I/O error while opening file <url>: 5(denied)".
    return std::string("I/O error while ") + action + " file " + (_file ? _file->url() : std::string()) + ": "
        + std::to_string(error.number) + "(" + error.text + ")";
}

void AdvancedFileWriter::open(const file::File& file)
{
    if (_state != STATE_IDLE) throw std::logic_error("Cannot open while not in idle state");
    _file = file;
    _bytesWritten = 0;
    _keep = false;
    _closeError.reset();
    _discardInFlight = false;
    _state = STATE_OPENING;
    _retriesRemaining = retries;
    openFile();
}

void AdvancedFileWriter::openFile()
{
    // A file left from before goes first; one that cannot go counts as a
    // failed open.
    if (_file->exists()) {
        if (auto st = platform::file::deleteFile(_file->nativePath()); !st) return onOpenError(st.error());
    }
    // The listeners are added anew for each attempt, because onOpenError() clears them, and before
    // open() so that an event raised during that call is not missed.
    listenPinned(_openSubscriptions, *this, *_fileStream, FileStream::EVENT_ERROR,
                              [this](Event& e) { onOpenError(*e.dataAs<platform::file::Error>()); });
    listenPinned(_openSubscriptions, *this, *_fileStream, FileStream::EVENT_OPEN, [this](Event&) { onOpened(); });
    _fileStream->open(_file->nativePath(), FileStream::Mode::Write);
}

void AdvancedFileWriter::onOpenError(const platform::file::Error& error)
{
    if (_state != STATE_OPENING) return;
    _openSubscriptions.clear();
    _fileStream->cancel();
    // With retries at 2 the file is tried three times: the first two failures lower the counter to
    // 1 and 0 and start the timer, the third reports the error.
    if (_retriesRemaining > 0) {
        --_retriesRemaining;
        _timeout.start(retryDelay, platform::guarded(*this, [this] {
                           if (_state == STATE_OPENING) openFile();
                       }));
        return;
    }
    // Stays in state 1 until close().
    dispatchEventWith(QuenloEvents::ERROR, false, describe("opening", error));
}

void AdvancedFileWriter::onOpened()
{
    if (_state != STATE_OPENING) return;
    _openSubscriptions.clear();
    listenPinned(_writeSubscriptions, *this, *_fileStream, FileStream::EVENT_OUTPUT_PROGRESS, [this](Event& e) {
        if (e.dataAs<platform::file::OutputProgress>()->bytesPending == 0) onWritten();
    });
    listenPinned(_writeSubscriptions, *this, *_fileStream, FileStream::EVENT_ERROR,
                               [this](Event& e) { onWriteError(*e.dataAs<platform::file::Error>()); });
    _state = STATE_READY;
    dispatchEventWith(QuenloEvents::OPEN);
    // A listener of "open" may have closed the writer or queued a chunk that is already being
    // written, so the state is checked again. The check for an empty queue keeps "complete" from
    // being sent right after opening when nothing was queued.
    if (_state == STATE_READY && !_queue.empty()) processQueue();
}

void AdvancedFileWriter::processQueue()
{
    if (_state != STATE_READY) return;
    if (_queue.empty()) {
        dispatchEventWith(QuenloEvents::COMPLETE);
        return;
    }
    _state = STATE_WRITING;
    _fileStream->write(_queue.front());
}

void AdvancedFileWriter::onWritten()
{
    // A report of zero pending bytes counts only while a chunk is under way; otherwise pop_front()
    // could drop a chunk that was not written.
    if (_state != STATE_WRITING || _queue.empty()) return;
    _state = STATE_READY;
    const auto size = _queue.front().size();
    _queue.pop_front();
    _queuedBytes -= size;
    if (_discardInFlight) {
        _discardInFlight = false;
    } else {
        _bytesWritten += static_cast<std::uint64_t>(size);
    }
    processQueue();
}

// Changes no state: the failed chunk stays at the front of the queue and still counts in
// bytesQueued() until close() or dispose() clears it.
void AdvancedFileWriter::onWriteError(const platform::file::Error& error)
{
    // Not retried: the stream has dropped what was queued behind the failure.
    dispatchEventWith(QuenloEvents::ERROR, false, describe("writing", error));
}

void AdvancedFileWriter::addToQueue(QByteArray chunk)
{
    if (chunk.isEmpty()) return;
    _queuedBytes += chunk.size();
    _queue.push_back(std::move(chunk));
    if (_state == STATE_READY) processQueue();
}

// With chunks of 100, 200 and 300 bytes queued and the first being written, bytesQueued() falls
// from 600 to 100 and numQueue() to 1; when that write ends, onWritten() leaves bytesWritten() at
// 0.
void AdvancedFileWriter::discard()
{
    if (_state == STATE_WRITING && !_queue.empty()) {
        // The write under way cannot be called back; the truncation queued
        // behind it undoes it.
        QByteArray inFlight = std::move(_queue.front());
        _queue.clear();
        _queuedBytes = inFlight.size();
        _queue.push_back(std::move(inFlight));
        _discardInFlight = true;
    } else {
        _queue.clear();
        _queuedBytes = 0;
    }
    if (_state == STATE_READY || _state == STATE_WRITING) _fileStream->truncate(0);
    _bytesWritten = 0;
}

void AdvancedFileWriter::close(bool keep)
{
    if (_state == STATE_IDLE) {
        dispatchEventWith(QuenloEvents::CLOSE);
        return;
    }
    // A second close() is ignored along with its keep value; the first call decides whether the
    // file stays.
    if (_state == STATE_CLOSING) return;
    _keep = keep;
    _openSubscriptions.clear();
    _writeSubscriptions.clear();
    _state = STATE_CLOSING;
    _timeout.cancel();
    listenPinned(_closeSubscriptions, *this, *_fileStream, FileStream::EVENT_ERROR, [this](Event& e) {
        _closeError = describe("closing", *e.dataAs<platform::file::Error>());
    });
    listenPinned(_closeSubscriptions, *this, *_fileStream, FileStream::EVENT_CLOSE, [this](Event&) { finishClose(); });
    _fileStream->close();
    // A stream that was not open (an open that failed or waits for its
    // retry) closes at once.
    if (!_fileStream->isClosing()) finishClose();
}

void AdvancedFileWriter::finishClose()
{
    // close() may call this after the close event already has; the state check makes the second
    // call do nothing.
    if (_state != STATE_CLOSING) return;
    _closeSubscriptions.clear();
    // Only a complete download keeps its file (an empty one too); a file
    // that did not close cleanly may be short, so it goes as well.
    if ((!_keep || _closeError) && _file && _file->exists()) (void)platform::file::deleteFile(_file->nativePath());
    _queue.clear();
    _queuedBytes = 0;
    _discardInFlight = false;
    _bytesWritten = 0;
    // File and state are reset before "close" goes out, so a listener may call open() from its
    // handler. _closeError is left for it to read.
    _file.reset();
    _state = STATE_IDLE;
    dispatchEventWith(QuenloEvents::CLOSE);
}

void AdvancedFileWriter::dispose()
{
    _openSubscriptions.clear();
    _writeSubscriptions.clear();
    _closeSubscriptions.clear();
    _file.reset();
    _fileStream->cancel();
    _queue.clear();
    _queuedBytes = 0;
    _state = STATE_IDLE;
    _timeout.cancel();
    removeEventListeners();
    platform::EventDispatcher::dispose();
}

} // namespace quenlo::loader::advanced
