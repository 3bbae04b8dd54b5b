#pragma once

#include "quenlo/file/File.h"
#include "quenlo/loader/advanced/RetryTimer.h"

#include "platform/core/EventDispatcher.h"
#include "platform/core/Subscriptions.h"

#include <QByteArray>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

namespace platform::file {
class FileStream;
struct Error;
}

namespace quenlo::loader::advanced {

// Writes chunks to one file asynchronously, one at a time, oldest first.
//
// open() deletes an existing file, then creates it (and any missing folders
// on its path), trying again `retries` more times, `retryDelay` ms apart.
// close() closes the file; with `keep` false (a failed or abandoned
// download) the file is deleted afterwards, with `keep` true it stays,
// also when it is empty.
//
// Events: "open" once the file is open; "complete" whenever the queue runs
// empty while the file is open; "error" (std::string) when the file cannot
// be opened after the last attempt, or a write fails (not retried); "close"
// when close() has finished.
class AdvancedFileWriter final : public platform::EventDispatcher {
public:
    static constexpr unsigned STATE_IDLE = 0;
    static constexpr unsigned STATE_OPENING = 1;
    static constexpr unsigned STATE_READY = 2;
    static constexpr unsigned STATE_WRITING = 3;
    static constexpr unsigned STATE_CLOSING = 4;

    AdvancedFileWriter();
    ~AdvancedFileWriter() override;

    unsigned retries = 2;
    unsigned retryDelay = 2000;

    // Outside state 0: std::logic_error "Cannot open while not in idle state".
    void open(const file::File& file);
    // Queues a chunk (an empty one is ignored) and writes it in its turn.
    void addToQueue(QByteArray chunk);
    // Drops every chunk not yet written and empties the file, so that what
    // is queued next starts again at byte 0; a chunk being written finishes
    // first and no longer counts.
    void discard();
    void close(bool keep = false);
    // Releases everything at once; no event, and no file is deleted.
    void dispose() override;

    bool isOpen() const { return _state == STATE_READY || _state == STATE_WRITING || _state == STATE_CLOSING; }
    bool isClosed() const { return _state == STATE_IDLE || _state == STATE_OPENING; }
    bool isWriting() const { return _state == STATE_WRITING; }
    // Chunks in the queue, the one being written included.
    std::size_t numQueue() const { return _queue.size(); }
    // Their bytes.
    std::int64_t bytesQueued() const { return _queuedBytes; }
    const std::optional<file::File>& file() const { return _file; }
    unsigned state() const { return _state; }
    std::uint64_t bytesWritten() const { return _bytesWritten; }
    // Set when the last close() could not close the file cleanly (the data
    // may not all be on disk); cleared by open().
    const std::optional<std::string>& closeError() const { return _closeError; }

private:
    void openFile();
    void onOpenError(const platform::file::Error& error);
    void onOpened();
    void processQueue();
    void onWritten();
    void onWriteError(const platform::file::Error& error);
    void finishClose();
    std::string describe(const char* action, const platform::file::Error& error) const;

    std::optional<file::File> _file;
    unsigned _state = STATE_IDLE;
    unsigned _retriesRemaining = 0;
    RetryTimer _timeout;
    std::shared_ptr<platform::file::FileStream> _fileStream;
    std::uint64_t _bytesWritten = 0;
    // Oldest at the front; it stays there until its write has finished.
    std::deque<QByteArray> _queue;
    std::int64_t _queuedBytes = 0;
    // The chunk being written belongs to bytes that were discarded.
    bool _discardInFlight = false;
    bool _keep = false;
    std::optional<std::string> _closeError;
    platform::Subscriptions _openSubscriptions;
    platform::Subscriptions _writeSubscriptions;
    platform::Subscriptions _closeSubscriptions;
};

} // namespace quenlo::loader::advanced
