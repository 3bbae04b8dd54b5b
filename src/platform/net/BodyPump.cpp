/*
 * Runs a small state machine, Idle, Opening, Transferring, Finishing and back to Idle, that joins
 * an HTTP request to a file stream. start() clears the old files and opens the new one, and the
 * stream's open event sends the request. From then on the request's progress and the stream's
 * write progress both lead to moveBytes(), which carries the body across. Success, failure and
 * stop() all meet in finish(), which drops the request and closes the file; onFileClosed() then
 * settles the outcome and sends the final event. Listeners may stop the run from inside an event,
 * so handlers look at _phase and _run again after a dispatch.
 */
#include "platform/net/BodyPump.h"

#include "platform/core/WorkerPool.h"
#include "platform/file/FaultInjector.h"
#include "platform/file/FileStream.h"
#include "platform/file/FileSystem.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace platform::net {

using file::FileStream;

namespace {

PumpFailure fileFailure(PumpFailure::Stage stage, file::Error error)
{
    PumpFailure f;
    f.stage = stage;
    // The text is copied while the error is still whole; the next line moves the error away.
    f.message = error.text;
    f.fileError = std::move(error);
    return f;
}

// Deletes what stands at the path, if anything.
file::Status clear(const std::string& path)
{
    file::Status st = file::deleteFile(path);
    // A missing file counts as cleared. Other errors go back to start(), which ends the run with
    // them.
    if (!st && st.error().number == ENOENT) return {};
    return st;
}

// One rename within the target's folder: the finished file takes the
// target's name in one step.
file::Status renameInto(const std::string& source, const std::string& target)
{
    // An injected fault comes back as if the rename had failed, and the disk is left alone.
    if (auto fault = file::FaultInjector::check(file::FileOp::Move, source)) return *fault;
    std::error_code ec;
    std::filesystem::rename(source, target, ec);
    if (ec) return file::Error::fromNumber(ec.value());
    return {};
}

} // namespace

bool PumpFailure::isFileFailure() const
{
    return stage == Stage::Open || stage == Stage::Write || stage == Stage::Close || stage == Stage::Rename;
}

BodyPump::BodyPump() : _file(std::make_shared<FileStream>())
{
    // One stream serves every run; its reports of an earlier opening never
    // reach a later one.
    _fileSubscriptions.listen(*_file, FileStream::EVENT_OPEN, guarded(*this, [this](Event&) { onFileOpen(); }));
    _fileSubscriptions.listen(*_file, FileStream::EVENT_OUTPUT_PROGRESS,
                              guarded(*this, [this](Event&) { onFileWritten(); }));
    _fileSubscriptions.listen(*_file, FileStream::EVENT_ERROR, guarded(*this, [this](Event& e) {
                                  if (const auto* error = e.dataAs<file::Error>()) onFileError(*error);
                              }));
    _fileSubscriptions.listen(*_file, FileStream::EVENT_CLOSE, guarded(*this, [this](Event&) { onFileClosed(); }));
}

BodyPump::~BodyPump()
{
    // Both sets of handlers go first, so that disposing the request and the stream cannot call
    // into a pump that is being destroyed.
    _requestSubscriptions.clear();
    _fileSubscriptions.clear();
    if (_request) _request->dispose();
    _file->dispose();
}

void BodyPump::start(const Request& request, PumpTarget target)
{
    if (isDisposed()) throw std::logic_error("The body pump has been disposed");
    if (_phase != Phase::Idle) throw std::logic_error("The body pump is running");
    if (target.path.empty()) throw std::invalid_argument("The body pump needs a file to write");
    // Asked now, so that a start without a client fails in the caller's hands.
    (void)HttpClient::current();

    _target = std::move(target);
    // With a bound of 0 the test in moveBytes() would hold even for an empty queue (0 >= 0), and
    // no bytes would move while the body runs.
    if (_target.queueBound < 1) _target.queueBound = 1;
    _requestTemplate = request;
    // Set whatever the caller asked for: a request in another mode reports no available bytes, and
    // moveBytes() would find nothing to take.
    _requestTemplate.reading = Reading::Streamed;
    ++_run;
    _phase = Phase::Opening;
    _outcome = Outcome::None;
    _failure.reset();
    _head.reset();
    _final = {};
    _queuedTotal = 0;
    _fileOpen = false;
    _fileTouched = false;

    // Whatever stood under the target's name or the temporary one goes
    // first; one that cannot go fails the run like a file that cannot open.
    file::Status cleared = clear(_target.path);
    if (cleared && !_target.temporarySuffix.empty()) cleared = clear(writingPath());
    if (!cleared) {
        PumpFailure failure = fileFailure(PumpFailure::Stage::Open, cleared.error());
        postToUi(lifeline(), [this, run = _run, failure = std::move(failure)]() mutable {
            // The phase alone is not enough. If run 3 posts this, is stopped, and run 4 starts
            // before it is delivered, the phase is Opening again, but 3 no longer equals _run and
            // the stale failure is dropped.
            if (_run == run && _phase == Phase::Opening) fail(std::move(failure));
        });
        return;
    }
    // Set only after clearing has succeeded and before the open, so deleteFiles() also covers an
    // open that fails halfway, but leaves alone a file that could not be cleared.
    _fileTouched = true;
    _file->open(writingPath(), FileStream::Mode::Write);
}

void BodyPump::onFileOpen()
{
    // A stop() may have ended the opening in the meantime; no request must be sent then.
    if (_phase != Phase::Opening) return;
    _fileOpen = true;
    _phase = Phase::Transferring;
    try {
        // The client found in start() may be gone by now, so a throw here becomes an ordinary
        // failure of the run.
        _request = HttpClient::current().send(_requestTemplate);
    } catch (const std::exception& e) {
        PumpFailure failure;
        failure.stage = PumpFailure::Stage::Transfer;
        failure.message = e.what();
        failure.transfer = Failure{FailureKind::Transport, e.what(), false};
        fail(std::move(failure));
        return;
    }
    // Listening after send() loses nothing, because the request's events arrive only once send()
    // has returned.
    auto& r = *_request;
    _requestSubscriptions.listen(r, HttpRequest::EVENT_STATUS, guarded(*this, [this](Event& e) {
                                     if (const auto* head = e.dataAs<ResponseHead>()) onStatus(*head);
                                 }));
    _requestSubscriptions.listen(r, HttpRequest::EVENT_PROGRESS, guarded(*this, [this](Event& e) {
                                     if (const auto* p = e.dataAs<Progress>()) onProgress(*p);
                                 }));
    _requestSubscriptions.listen(r, HttpRequest::EVENT_COMPLETE,
                                 guarded(*this, [this](Event&) { onTransferComplete(); }));
    _requestSubscriptions.listen(r, HttpRequest::EVENT_ERROR, guarded(*this, [this](Event& e) {
                                     PumpFailure failure;
                                     failure.stage = PumpFailure::Stage::Transfer;
                                     if (const auto* f = e.dataAs<Failure>()) failure.transfer = *f;
                                     failure.message = failure.transfer.message;
                                     fail(std::move(failure));
                                 }));
}

void BodyPump::onStatus(const ResponseHead& head)
{
    if (_phase != Phase::Transferring) return;
    const auto run = _run;
    _head = head;
    dispatchEventWith(EVENT_STATUS, false, head);
    if (_run != run || _phase != Phase::Transferring) return;
    // Tested after the event, so listeners see the head of a refused response too: with 200
    // required, a 404 is first announced and then fails the run.
    if (_target.requiredStatus && head.status != *_target.requiredStatus) {
        PumpFailure failure;
        failure.stage = PumpFailure::Stage::Status;
        failure.status = head.status;
        failure.message = "Status " + std::to_string(head.status) + " where " + std::to_string(*_target.requiredStatus)
            + " was required";
        fail(std::move(failure));
    }
}

void BodyPump::onProgress(const Progress& progress)
{
    if (_phase != Phase::Transferring) return;
    const auto run = _run;
    if (hasEventListener(EVENT_PROGRESS)) {
        dispatchEventWith(EVENT_PROGRESS, false, progress);
        if (_run != run || _phase != Phase::Transferring) return;
    }
    moveBytes(false);
}

void BodyPump::onFileWritten()
{
    // The queue has shrunk: what waits in the request may move now.
    if (_phase == Phase::Transferring) moveBytes(false);
}

// Takes everything that waits in one read. While the body runs, 5120 waiting bytes stay where they
// are and 5121 move. The queue is measured before the read, so it can pass queueBound by the size
// of one read. With `all` set both limits are skipped, since no later call would fetch the rest.
void BodyPump::moveBytes(bool all)
{
    if (!_request) return;
    const std::int64_t available = _request->bytesAvailable();
    if (available <= 0) return;
    if (!all) {
        if (available <= CHUNK_THRESHOLD) return;
        // Back-pressure: the bytes stay in the request, whose bounded read
        // buffer then holds the connection back, until the queue has shrunk.
        if (_file->bytesPending() >= _target.queueBound) return;
    }
    QByteArray bytes = _request->readBytes();
    if (bytes.isEmpty()) return;
    // Counted before the bytes are moved away; onFileError() compares this total with what the
    // stream has written.
    _queuedTotal += bytes.size();
    _file->write(std::move(bytes));
    // Comes last because a listener may stop the run, which drops _request.
    if (!all && hasEventListener(EVENT_QUEUED)) dispatchEventWith(EVENT_QUEUED, false, _request->progress());
}

void BodyPump::onTransferComplete()
{
    if (_phase != Phase::Transferring || !_request) return;
    // Counts the bytes already taken and those still waiting in the request. With 1000 expected,
    // 999 fail the run, while 1200 pass.
    const std::int64_t loaded = _request->progress().loaded;
    if (_target.expectedLength && loaded < *_target.expectedLength) {
        PumpFailure failure;
        failure.stage = PumpFailure::Stage::ShortBody;
        failure.received = loaded;
        failure.expected = *_target.expectedLength;
        failure.message =
            "the body ended after " + std::to_string(loaded) + " of " + std::to_string(failure.expected) + " bytes";
        fail(std::move(failure));
        return;
    }
    // The last bytes queue behind the writes still under way; closing the
    // file lets every queued write finish first.
    moveBytes(true);
    // Kept because finish() drops the request, after which progress() answers from here. The total
    // is the size that arrived, even if the server announced none.
    _final = Progress{loaded, loaded};
    finish(Outcome::Complete);
}

void BodyPump::onFileError(const file::Error& error)
{
    if (_phase == Phase::Idle) return;
    // Bytes handed over and not on disk: a write failed; otherwise the open
    // or the close did.
    const auto stage = !_fileOpen ? PumpFailure::Stage::Open
        : _file->bytesWritten() < _queuedTotal ? PumpFailure::Stage::Write
                                               : PumpFailure::Stage::Close;
    // finish() has run already and must not run twice, so only the outcome changes. An earlier
    // failure keeps its own report, and a stopped run stays stopped.
    if (_phase == Phase::Finishing) {
        // The file is closing already; a run that was to complete has not.
        if (_outcome == Outcome::Complete) {
            _outcome = Outcome::Failed;
            _failure = fileFailure(stage, error);
        }
        return;
    }
    fail(fileFailure(stage, error));
}

void BodyPump::fail(PumpFailure failure)
{
    if (_phase == Phase::Idle || _phase == Phase::Finishing) return;
    _failure = std::move(failure);
    finish(Outcome::Failed);
}

void BodyPump::stop()
{
    if (_phase == Phase::Idle) return;
    if (_phase == Phase::Finishing) {
        // Whatever the closing was to end with, it ends stopped now.
        _outcome = Outcome::Stopped;
        _failure.reset();
        return;
    }
    finish(Outcome::Stopped);
}

void BodyPump::finish(Outcome outcome)
{
    _outcome = outcome;
    // Set before the request is dropped and the file closed, so that a late event finds Finishing
    // and starts no second ending.
    _phase = Phase::Finishing;
    dropRequest();
    if (_file->isOpen()) {
        _file->close();
        return;
    }
    // The close under way will call onFileClosed() itself.
    if (_file->isClosing()) return;
    // No file was opened: nothing to wait for.
    onFileClosed();
}

void BodyPump::onFileClosed()
{
    if (_phase != Phase::Finishing) return;
    _fileOpen = false;
    Outcome outcome = _outcome;
    // Renaming waits for the close and for a complete body. If it fails, the run turns into a
    // failed one and the temporary file is deleted below.
    if (outcome == Outcome::Complete && !_target.temporarySuffix.empty()) {
        if (file::Status st = renameInto(writingPath(), _target.path); !st) {
            outcome = Outcome::Failed;
            _failure = fileFailure(PumpFailure::Stage::Rename, st.error());
        }
    }
    if (outcome != Outcome::Complete) deleteFiles();
    _fileTouched = false;
    // Idle again before the final event, so that a listener can call start() from inside it. The
    // outcome was copied to a local for the same reason.
    _phase = Phase::Idle;
    _outcome = Outcome::None;

    switch (outcome) {
    case Outcome::Complete:
        dispatchEventWith(EVENT_COMPLETE, false, _final);
        break;
    case Outcome::Failed: {
        PumpFailure failure = _failure ? std::move(*_failure) : PumpFailure{};
        // Emptied before the dispatch, since a run started by the listener uses the same member.
        _failure.reset();
        dispatchEventWith(EVENT_ERROR, false, std::move(failure));
        break;
    }
    case Outcome::Stopped:
        dispatchEventWith(EVENT_STOP);
        break;
    case Outcome::None:
        break;
    }
}

void BodyPump::dropRequest()
{
    _requestSubscriptions.clear();
    if (!_request) return;
    // _request is empty before dispose() runs, so nothing called from there can reach the request
    // through the pump.
    auto request = std::move(_request);
    request->dispose();
}

void BodyPump::deleteFiles()
{
    // False when clearing failed in start() or the last run has ended; a completed file is thus
    // never deleted here.
    if (!_fileTouched) return;
    if (file::exists(writingPath())) (void)file::deleteFile(writingPath());
}

Progress BodyPump::progress() const
{
    if (_request) return _request->progress();
    return _final;
}

std::int64_t BodyPump::bytesAvailable() const
{
    return _request ? _request->bytesAvailable() : 0;
}

std::int64_t BodyPump::bytesQueued() const
{
    return _file->bytesPending();
}

std::int64_t BodyPump::bytesWritten() const
{
    return _file->bytesWritten();
}

void BodyPump::dispose()
{
    if (isDisposed()) return;
    _requestSubscriptions.clear();
    _fileSubscriptions.clear();
    dropRequest();
    // Read before the phase is reset: in Idle the file belongs to a run that has ended and must
    // stay.
    const bool partial = _phase != Phase::Idle;
    _file->dispose();
    // A run cut off leaves no half file behind.
    if (partial) deleteFiles();
    _phase = Phase::Idle;
    _fileTouched = false;
    EventDispatcher::dispose();
}

} // namespace platform::net
