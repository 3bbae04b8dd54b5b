#pragma once

#include "platform/core/EventDispatcher.h"
#include "platform/core/Subscriptions.h"
#include "platform/file/FileError.h"
#include "platform/net/HttpTypes.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform::file {
class FileStream;
} // namespace platform::file

namespace platform::net {

class HttpRequest;

// Where and how a body is stored.
struct PumpTarget {
    // The file the body ends up in (a native path); missing folders are made.
    std::string path;
    // Not empty: the body is written under path + temporarySuffix and renamed
    // to path once every byte is on disk and the file is closed, so a half
    // file never stands under the target's name. Empty: written in place.
    std::string temporarySuffix;
    // While this many bytes or more are queued for the file, no more are
    // taken from the connection: they wait in the request's bounded read
    // buffer, and once that is full the sender is held back. 1 writes one
    // chunk at a time.
    std::int64_t queueBound = 4 * 1024 * 1024;
    // Set: a response with another status fails the run before any of its
    // body reaches the file. Unset: every status is stored.
    std::optional<int> requiredStatus;
    // The body size the caller knows of: a shorter body fails the run, also
    // when the server announced no length or the wrong one.
    std::optional<std::int64_t> expectedLength;
};

// Why a run failed.
struct PumpFailure {
    enum class Stage {
        Open,      // an earlier file could not be deleted, or the file not opened
        Status,    // the response's status was not the required one
        Transfer,  // the HTTP exchange failed (transport, TLS, time-out, short body)
        ShortBody, // the body was shorter than the expected length
        Write,     // a chunk could not be written
        Close,     // the file could not be closed cleanly
        Rename,    // the finished temporary file could not take the target's name
    };

    Stage stage = Stage::Transfer;
    // What happened, in words, without the URL or the path.
    std::string message;
    // Open, Write, Close, Rename: the file layer's error.
    file::Error fileError;
    // Transfer: the HTTP client's failure.
    Failure transfer;
    // Status: the status that was refused.
    int status = 0;
    // ShortBody: the bytes that arrived and those expected.
    std::int64_t received = 0;
    std::int64_t expected = 0;

    // Whether the file side failed (Open, Write, Close, Rename) rather than
    // the exchange.
    bool isFileFailure() const;
};

// Streams one HTTP response body into one file, a run at a time.
//
// A run: whatever stands at the target (and the temporary name) is deleted,
// the file is opened (created or emptied, folders made); once it is open the
// request is sent (so nothing is fetched for a file that cannot be written).
// The body moves from the request to the file's write queue whenever more
// than CHUNK_THRESHOLD bytes wait and the queue holds less than the target's
// queueBound, and all of it at the end. When the whole body has arrived the
// file is closed (and renamed into place); a run that fails or is stopped
// closes the file and deletes it, so after "error" and "stop" neither the
// target nor the temporary file exists. A run that completes keeps its file,
// also an empty one.
//
// Events, in this order:
//   "http-status" (ResponseHead) the response's head; a listener may stop();
//   "progress"    (Progress) body bytes have arrived;
//   "queued"      (Progress) bytes were taken into the file's queue while the
//                 body still runs (not for the last bytes, taken at its end);
//   then exactly one of
//   "complete"    (Progress, loaded == total: the body's size) the body is in
//                 the file under the target's name and the file is closed;
//   "error"       (PumpFailure) the run failed;
//   "stop"        after stop().
// The final event comes once the file is closed. None of them is sent from
// inside start(); the pump can start again from its final event on.
class BodyPump : public EventDispatcher {
public:
    static constexpr const char* EVENT_STATUS = "http-status";
    static constexpr const char* EVENT_PROGRESS = "progress";
    static constexpr const char* EVENT_QUEUED = "queued";
    static constexpr const char* EVENT_COMPLETE = "complete";
    static constexpr const char* EVENT_ERROR = "error";
    static constexpr const char* EVENT_STOP = "stop";

    // Bytes that must wait in the request (more than this) before they move
    // while the body runs.
    static constexpr std::int64_t CHUNK_THRESHOLD = 5 * 1024;

    BodyPump();
    ~BodyPump() override;

    // Starts a run: the request (its body read as a stream) goes through
    // HttpClient::current() once the file is open. Throws std::logic_error
    // when a run is under way or there is no HTTP client; nothing has
    // happened then.
    void start(const Request& request, PumpTarget target);
    // Ends the run under way: the transfer at once, then the file is closed
    // and deleted and "stop" follows. Also during the closing that ends a
    // run: the run is then stopped instead. Nothing when no run is under way.
    void stop();
    // Ends everything at once without any further event; the file of a run
    // that had not completed is deleted.
    void dispose() override;

    // From start() until the final event.
    bool isRunning() const { return _phase != Phase::Idle; }
    // The body has arrived, or the run has failed or been stopped: the file
    // is closing and only the final event is still to come.
    bool isFinishing() const { return _phase == Phase::Finishing; }

    const PumpTarget& target() const { return _target; }
    // The file being written: the temporary one while a temporary name is used.
    std::string writingPath() const { return _target.path + _target.temporarySuffix; }
    // The head of the run's response, once "http-status" has been sent.
    const std::optional<ResponseHead>& head() const { return _head; }
    // The body bytes of this run so far.
    Progress progress() const;
    // Bytes that have arrived and wait in the request.
    std::int64_t bytesAvailable() const;
    // Bytes handed to the file and not on disk yet.
    std::int64_t bytesQueued() const;
    // Bytes of this run on disk.
    std::int64_t bytesWritten() const;

private:
    enum class Phase { Idle, Opening, Transferring, Finishing };
    enum class Outcome { None, Complete, Failed, Stopped };

    void onFileOpen();
    void onFileWritten();
    void onFileError(const file::Error& error);
    void onFileClosed();
    void onStatus(const ResponseHead& head);
    void onProgress(const Progress& progress);
    void onTransferComplete();
    void moveBytes(bool all);
    void fail(PumpFailure failure);
    void finish(Outcome outcome);
    void dropRequest();
    void deleteFiles();

    std::shared_ptr<file::FileStream> _file;
    std::shared_ptr<HttpRequest> _request;
    Request _requestTemplate;
    PumpTarget _target;
    Phase _phase = Phase::Idle;
    Outcome _outcome = Outcome::None;
    std::optional<PumpFailure> _failure;
    std::optional<ResponseHead> _head;
    Progress _final;
    // A file was opened (or is being opened) by this run and is not whole yet.
    bool _fileTouched = false;
    bool _fileOpen = false;
    // Counts runs, so that work of an earlier one is told apart.
    std::uint64_t _run = 0;
    // Bytes of this run handed to the file.
    std::int64_t _queuedTotal = 0;
    Subscriptions _fileSubscriptions;
    Subscriptions _requestSubscriptions;
};

} // namespace platform::net
