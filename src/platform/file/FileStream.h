#pragma once

#include "platform/core/EventDispatcher.h"
#include "platform/file/FileError.h"

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {
class WorkerQueue;
} // namespace platform

namespace platform::file {

namespace detail {
struct StreamCore;
} // namespace detail

// Progress of a read: bytes read so far and the size of the file.
struct StreamProgress {
    std::int64_t loaded = 0;
    std::int64_t total = 0;
};

// Progress of writing: bytes handed to write() that are not on disk yet, and
// bytes written since the stream was opened.
struct OutputProgress {
    std::int64_t bytesPending = 0;
    std::int64_t bytesWritten = 0;
};

// An asynchronous file stream: a worker thread opens, reads, writes and
// closes the file; every report comes back as an event on the UI thread, in
// a later turn, never from inside the call that caused it.
//
// Read mode: after "open" the whole file is read in chunks; each chunk is
// appended to the stream's buffer (take it with takeAvailable()) and
// reported by "progress"; "complete" follows when the end is reached.
//
// Write mode: the file is created, or truncated, with any missing parent
// folders. write() queues bytes; they reach the file in order, each chunk
// reported by "output-progress"; "drain" follows whenever nothing is pending
// any more. truncate() takes its turn among the writes.
//
// close() lets queued writes finish, then closes the file and sends "close";
// after close() only "error" and "close" follow. Closing a stream that is
// not open does nothing. A failure sends "error"
// with an Error and drops the work still queued; the stream then waits for
// close(). cancel() (and dispose()) drops queued work and closes the file
// without any further event. The stream can be opened again after "close"
// or cancel().
//
// Misuse (opening an open stream, writing to a stream that is not open for
// writing) throws std::logic_error.
class FileStream : public EventDispatcher {
public:
    static constexpr const char* EVENT_OPEN = "open";
    static constexpr const char* EVENT_PROGRESS = "progress"; // StreamProgress
    static constexpr const char* EVENT_COMPLETE = "complete";
    static constexpr const char* EVENT_OUTPUT_PROGRESS = "output-progress"; // OutputProgress
    static constexpr const char* EVENT_DRAIN = "drain";
    static constexpr const char* EVENT_CLOSE = "close";
    static constexpr const char* EVENT_ERROR = "error"; // Error

    enum class Mode { Read, Write };

    // Bytes a read takes from the file at a time.
    static constexpr std::int64_t READ_CHUNK = 64 * 1024;

    FileStream();
    ~FileStream() override;

    void open(const std::string& path, Mode mode);
    void write(QByteArray bytes);
    // Cuts the file to `size` bytes (zero fill when it grows); the next
    // write goes to the new end.
    void truncate(std::int64_t size = 0);
    void close();
    void cancel();

    bool isOpen() const { return _state == State::Open; }
    bool isClosing() const { return _state == State::Closing; }
    Mode mode() const { return _mode; }
    const std::string& path() const { return _path; }

    // Read mode: the bytes read and not yet taken.
    std::int64_t bytesAvailable() const { return _buffer.size(); }
    QByteArray takeAvailable();
    std::int64_t bytesLoaded() const { return _loaded; }
    std::int64_t bytesTotal() const { return _total; }

    // Write mode: bytes queued and not yet on disk.
    std::int64_t bytesPending() const { return _pending; }
    std::int64_t bytesWritten() const { return _written; }

    void dispose() override;

private:
    friend struct detail::StreamCore;
    enum class State { Idle, Open, Closing };
    void post(std::function<void()> job);
    void stopWorker();

    void onOpened(std::int64_t total);
    void onRead(QByteArray chunk);
    void onEnd();
    void onWritten(std::int64_t bytes);
    void onError(Error error);
    void onClosed();

    std::shared_ptr<WorkerQueue> _queue;
    std::shared_ptr<detail::StreamCore> _core;
    std::uint64_t _session = 0;
    State _state = State::Idle;
    Mode _mode = Mode::Read;
    std::string _path;
    bool _failed = false;
    QByteArray _buffer;
    std::int64_t _loaded = 0;
    std::int64_t _total = 0;
    std::int64_t _pending = 0;
    std::int64_t _written = 0;
};

} // namespace platform::file
