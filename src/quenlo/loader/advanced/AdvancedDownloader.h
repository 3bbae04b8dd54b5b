#pragma once

#include "quenlo/file/File.h"
#include "quenlo/loader/LoadProgress.h"

#include "platform/core/EventDispatcher.h"
#include "platform/core/Subscriptions.h"
#include "platform/net/HttpTypes.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace quenlo::loader::advanced {

class AdvancedFileWriter;
class AdvancedUrlStream;

// Downloads one URL into one file without holding the body in memory: the
// stream receives it, and whenever more than 5120 bytes wait they move as
// one chunk into the writer's queue. While the writer's queue holds
// MAX_QUEUED_BYTES or more, no bytes are taken from the stream until the
// queue has drained, so a network faster than the storage is held back
// instead of filling memory.
//
// A transfer that fails is tried again from the first byte by the stream;
// the bytes of the failed attempt are dropped and the file emptied first,
// so the finished file holds exactly the body of the attempt that
// completed. A run that fails or is closed deletes its file; a run that
// completes keeps it, also when it is empty.
//
// Events: "progress" (LoadProgress) as bytes arrive; "close" when a run has
// ended, followed by "complete" (LoadProgress, both counts the bytes
// received) or "error" (std::string) for a run that completed or failed.
class AdvancedDownloader final : public platform::EventDispatcher {
public:
    // Bytes that must wait in the stream before they are moved (more than).
    static constexpr std::int64_t CHUNK_THRESHOLD = 5120;
    // The writer's queue above which the stream is not drained.
    static constexpr std::int64_t MAX_QUEUED_BYTES = 4 * 1024 * 1024;

    static constexpr const char* STREAM_ERROR_PREFIX = "Stream Error: ";
    static constexpr const char* FILE_WRITER_ERROR_PREFIX = "FileWriter Error: ";

    AdvancedDownloader();
    ~AdvancedDownloader() override;

    // destination: a file URL or an absolute native path; an empty one throws
    // "Destination cannot be null", one that names no file
    // std::invalid_argument as well. expectedLength: the body size the
    // caller knows of; a shorter body is a failed transfer.
    void downloadToUrl(const platform::net::Request& request, const std::string& destination,
                       std::optional<std::int64_t> expectedLength = std::nullopt);
    // While running: std::logic_error "Download is currently running".
    void downloadToFile(const platform::net::Request& request, const file::File& destination,
                        std::optional<std::int64_t> expectedLength = std::nullopt);
    // When not running: the last run again from the beginning.
    void retry();
    // Ends a running run; "close" when done, at once when not running.
    void close();
    // Releases writer and stream at once, removes every listener; no event.
    void dispose() override;

    bool isRunning() const { return _isRunning; }
    std::int64_t streamProgressLoaded() const { return _streamProgress.loaded; }
    std::int64_t streamProgressTotal() const { return _streamProgress.total; }

    // For tests and diagnostics.
    const AdvancedUrlStream& urlStream() const { return *_urlStream; }
    const AdvancedFileWriter& fileWriter() const { return *_fileWriter; }

private:
    enum class Outcome { None, Complete, Error };
    void startRun();
    void onWriterOpen();
    void onStreamProgress(const LoadProgress& progress);
    void onStreamComplete(const LoadProgress& progress);
    void onStreamRetry();
    void onWriterDrained();
    void moveBytes(bool all);
    void finish(Outcome outcome, std::string error = {});
    void _close();
    void onWriterClosed();

    std::shared_ptr<AdvancedFileWriter> _fileWriter;
    std::shared_ptr<AdvancedUrlStream> _urlStream;
    bool _isRunning = false;
    bool _isClosing = false;
    std::optional<platform::net::Request> _request;
    std::optional<file::File> _destination;
    std::optional<std::int64_t> _expectedLength;
    LoadProgress _streamProgress;
    bool _streamDone = false;
    Outcome _outcome = Outcome::None;
    std::string _errorText;
    platform::Subscriptions _writerOpenSubscriptions;
    platform::Subscriptions _writerSubscriptions;
    platform::Subscriptions _streamSubscriptions;
    platform::Subscriptions _closeSubscriptions;
};

} // namespace quenlo::loader::advanced
