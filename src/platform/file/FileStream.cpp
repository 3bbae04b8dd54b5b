/*
 * Runs the reads and writes of one file on a worker queue and turns the results into events on the
 * UI thread. open() makes a fresh StreamCore, which alone holds the QFile, and the public methods
 * post steps of that core to _queue. The steps send their results through report, which calls the
 * matching handler of the stream in a later UI turn. The counters, the buffer and _state belong to
 * the UI side, and the session number ties a report to the opening that caused it.
 */
#include "platform/file/FileStream.h"

#include "platform/file/FaultInjector.h"
#include "platform/file/FileSystem.h"
#include "platform/file/detail/PathText.h"
#include "platform/file/detail/SystemError.h"
#include "platform/file/detail/Worker.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <optional>
#include <stdexcept>

namespace platform::file {

namespace detail {

// What the worker side of one opening of a stream owns. Only the stream's
// queue runs these steps, one at a time, so only one thread at a time
// touches the file.
struct StreamCore : std::enable_shared_from_this<StreamCore> {
    using Report = std::function<void(std::function<void(FileStream&)>)>;

    std::string path;
    FileStream::Mode mode = FileStream::Mode::Read;
    Report report;
    // Weak because queued jobs hold the core: a strong pointer would let queue, job and core keep
    // each other alive. Once the queue is gone, lock() fails and reading ends.
    std::weak_ptr<WorkerQueue> queue;
    std::unique_ptr<QFile> file;
    // The worker's own flag. FileStream::_failed follows only when the error report reaches the UI
    // thread, so steps queued in between are turned away by this one.
    bool failed = false;
    // Set from the UI side while a step may be running, hence atomic. The open, read, write and
    // truncate steps test it as they start, so one already under way finishes.
    std::atomic<bool> stopped{false};

    void fail(Error error)
    {
        failed = true;
        if (file) file->close();
        file.reset();
        report([e = std::move(error)](FileStream& s) mutable { s.onError(std::move(e)); });
    }

    void openFile()
    {
        if (stopped) return;
        const bool writing = mode == FileStream::Mode::Write;
        if (path.empty()) return fail(Error::fromNumber(ENOENT));
        if (writing) {
            // "logs/a.txt" has its slash at 4, so "logs" is created; "/a.txt" (slash at 0) and
            // "a.txt" (no slash) need no folder.
            const auto slash = path.rfind('/');
            if (slash != std::string::npos && slash > 0) {
                if (Status st = makeDirectories(path.substr(0, slash)); !st) return fail(st.error());
            }
        }
        if (auto fault = FaultInjector::check(FileOp::Open, path)) return fail(*fault);
        if (isDirectory(path)) return fail(Error::fromNumber(EISDIR));
        auto f = std::make_unique<QFile>(detail::pathText(path));
        const QIODevice::OpenMode flags =
            (writing ? QIODevice::WriteOnly | QIODevice::Truncate : QIODevice::ReadOnly) | QIODevice::Unbuffered;
        errno = 0;
        if (!f->open(flags)) return fail(errorOf(*f));
        const std::int64_t total = writing ? 0 : f->size();
        file = std::move(f);
        report([total](FileStream& s) { s.onOpened(total); });
        if (!writing) readChunk();
    }

    void readChunk()
    {
        if (stopped || failed || !file) return;
        if (auto fault = FaultInjector::check(FileOp::Read, path)) return fail(*fault);
        errno = 0;
        QByteArray chunk = file->read(FileStream::READ_CHUNK);
        // Tested before the empty check, since a failed read also returns an empty array and would
        // pass for the end. A file of 150000 bytes gives chunks of 65536, 65536 and 18928, then an
        // empty read that reports the end.
        if (file->error() != QFileDevice::NoError) return fail(errorOf(*file));
        if (chunk.isEmpty()) {
            report([](FileStream& s) { s.onEnd(); });
            return;
        }
        report([chunk = std::move(chunk)](FileStream& s) mutable { s.onRead(std::move(chunk)); });
        // One chunk per job, so that a close or cancel gets its turn.
        if (auto q = queue.lock()) q->post([self = shared_from_this()] { self->readChunk(); });
    }

    void writeBytes(const QByteArray& bytes)
    {
        if (stopped || failed || !file) return;
        if (auto fault = FaultInjector::check(FileOp::Write, path)) return fail(*fault);
        errno = 0;
        if (file->write(bytes) != bytes.size()) return fail(errorOf(*file));
        report([n = std::int64_t(bytes.size())](FileStream& s) { s.onWritten(n); });
    }

    void truncateFile(std::int64_t size)
    {
        if (stopped || failed || !file) return;
        if (auto fault = FaultInjector::check(FileOp::Write, path)) return fail(*fault);
        errno = 0;
        // Growing a file leaves the write position alone: after 10 written bytes, a resize to 100
        // would have the next write land at 10, so the seek moves it to 100.
        if (!file->resize(size) || !file->seek(size)) return fail(errorOf(*file));
    }

    void closeFile(bool silent)
    {
        std::optional<Error> error;
        // Already null after fail(), in which case only the closed report goes out.
        if (file) {
            if (!silent) error = FaultInjector::check(FileOp::Close, path);
            errno = 0;
            file->close();
            if (!error && file->error() != QFileDevice::NoError) error = errorOf(*file);
            file.reset();
        }
        if (silent) return;
        if (error) report([e = std::move(*error)](FileStream& s) mutable { s.onError(std::move(e)); });
        report([](FileStream& s) { s.onClosed(); });
    }
};

} // namespace detail

// One queue serves every opening of the stream, so the closing step of a cancelled opening runs
// before the opening step of the next.
FileStream::FileStream() : _queue(WorkerQueue::create(detail::workers())) {}

FileStream::~FileStream()
{
    stopWorker();
}

void FileStream::post(std::function<void()> job)
{
    _queue->post(std::move(job));
}

void FileStream::open(const std::string& path, Mode mode)
{
    if (_state != State::Idle) throw std::logic_error("FileStream is already open");
    _state = State::Open;
    _mode = mode;
    _path = path;
    _failed = false;
    _buffer.clear();
    _loaded = _total = _pending = _written = 0;

    auto core = std::make_shared<detail::StreamCore>();
    core->path = path;
    core->mode = mode;
    core->queue = _queue;
    // Reports cross to the UI thread and are dropped once the stream is
    // disposed or gone, or has been cancelled or reopened since.
    core->report = [life = lifeline(), self = this, session = ++_session](std::function<void(FileStream&)> step) {
        postToUi(life, [self, session, step = std::move(step)] {
            // A first open(), a cancel() and a second open() take the number to 1, 2 and 3, so
            // reports still under way with 1 are dropped.
            if (self->_session == session) step(*self);
        });
    };
    _core = core;
    post([core] { core->openFile(); });
}

void FileStream::write(QByteArray bytes)
{
    if (_state == State::Idle) throw std::logic_error("FileStream is not open");
    if (_mode != Mode::Write) throw std::logic_error("FileStream is not open for writing");
    if (_state == State::Closing) throw std::logic_error("FileStream is closing");
    if (_failed || bytes.isEmpty()) return;
    _pending += bytes.size();
    post([core = _core, bytes = std::move(bytes)] { core->writeBytes(bytes); });
}

void FileStream::truncate(std::int64_t size)
{
    if (_state == State::Idle) throw std::logic_error("FileStream is not open");
    if (_mode != Mode::Write) throw std::logic_error("FileStream is not open for writing");
    if (_state == State::Closing) throw std::logic_error("FileStream is closing");
    if (size < 0) throw std::invalid_argument("Size cannot be negative");
    if (_failed) return;
    post([core = _core, size] { core->truncateFile(size); });
}

void FileStream::close()
{
    if (_state != State::Open) return;
    _state = State::Closing;
    post([core = _core] { core->closeFile(false); });
}

void FileStream::cancel()
{
    if (_state == State::Idle) return;
    stopWorker();
    ++_session;
    _state = State::Idle;
    _pending = 0;
    _buffer.clear();
}

void FileStream::stopWorker()
{
    if (!_core) return;
    auto core = std::move(_core);
    // Set before the queue is cleared: a readChunk() that is running may still post its successor
    // afterwards, and that one must find the flag and return.
    core->stopped = true;
    _queue->clear();
    try {
        // Closed behind a job of the stream that may still run.
        _queue->post([core] { core->closeFile(true); });
    } catch (const std::logic_error&) {
        // No workers any more (the application is gone), so nothing runs:
        // dropping the core closes the file.
    }
}

QByteArray FileStream::takeAvailable()
{
    QByteArray out;
    out.swap(_buffer);
    return out;
}

void FileStream::dispose()
{
    cancel();
    EventDispatcher::dispose();
}

void FileStream::onOpened(std::int64_t total)
{
    if (_state != State::Open) return;
    _total = total;
    dispatchEventWith(EVENT_OPEN);
}

void FileStream::onRead(QByteArray chunk)
{
    if (_state != State::Open) return;
    _loaded += chunk.size();
    _buffer.append(chunk);
    dispatchEventWith(EVENT_PROGRESS, false, StreamProgress{_loaded, _total});
}

void FileStream::onEnd()
{
    if (_state != State::Open) return;
    dispatchEventWith(EVENT_COMPLETE);
}

void FileStream::onWritten(std::int64_t bytes)
{
    // Kept up while closing as well, so bytesPending() still falls although no event goes out.
    _pending -= bytes;
    _written += bytes;
    if (_state != State::Open) return;
    const auto session = _session;
    dispatchEventWith(EVENT_OUTPUT_PROGRESS, false, OutputProgress{_pending, _written});
    // The listener just called may have written more, closed, or cancelled and reopened the
    // stream, so all three are tested again. Two writes of 100 bytes queued together report 100
    // pending and 100 written, then 0 and 200, then the drain.
    if (_pending == 0 && _state == State::Open && _session == session) dispatchEventWith(EVENT_DRAIN);
}

void FileStream::onError(Error error)
{
    if (_state == State::Idle) return;
    // Whatever was queued behind the failure is dropped by the worker.
    _failed = true;
    _pending = 0;
    dispatchEventWith(EVENT_ERROR, false, std::move(error));
}

void FileStream::onClosed()
{
    if (_state != State::Closing) return;
    // The state and session change before the event, so that a listener may call open() from
    // inside it.
    _state = State::Idle;
    _core.reset();
    ++_session;
    dispatchEventWith(EVENT_CLOSE);
}

} // namespace platform::file
