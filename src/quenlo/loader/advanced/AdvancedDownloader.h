#pragma once

#include "quenlo/file/File.h"
#include "quenlo/loader/LoadProgress.h"
#include "quenlo/loader/advanced/RetryTimer.h"

#include "platform/core/EventDispatcher.h"
#include "platform/core/Subscriptions.h"
#include "platform/net/BodyPump.h"
#include "platform/net/HttpTypes.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace quenlo::loader::advanced {

// Downloads one URL into one file without holding the body in memory,
// through the platform's body pump: whenever more than 5120 bytes wait they
// move as one chunk into the file's write queue; while that queue holds
// MAX_QUEUED_BYTES or more, no bytes are taken from the connection until it
// has shrunk, so a network faster than the storage is held back instead of
// filling memory.
//
// What this class adds is the retry policy. A file that cannot be opened is
// tried again, and so is a failed transfer (a status other than 200, a
// transport or TLS failure, a body shorter than announced or than the
// expected length): each up to `retries` more times, `retryDelay` ms apart.
// Every attempt starts from the first byte with the file emptied, so the
// finished file holds exactly the body of the attempt that completed. A
// write that fails is not tried again. A run that fails or is closed deletes
// its file; a run that completes keeps it, also when it is empty.
//
// Events: "progress" (LoadProgress) as bytes arrive; "close" when a run has
// ended, followed by "complete" (LoadProgress, both counts the bytes
// received) or "error" (std::string) for a run that completed or failed.
class AdvancedDownloader final : public platform::EventDispatcher {
public:
    // Bytes that must wait in the stream before they are moved (more than).
    static constexpr std::int64_t CHUNK_THRESHOLD = platform::net::BodyPump::CHUNK_THRESHOLD;
    // The file's write queue at or above which the stream is not drained.
    static constexpr std::int64_t MAX_QUEUED_BYTES = 4 * 1024 * 1024;

    static constexpr const char* STREAM_ERROR_PREFIX = "Stream Error: ";
    static constexpr const char* FILE_WRITER_ERROR_PREFIX = "FileWriter Error: ";

    AdvancedDownloader();
    ~AdvancedDownloader() override;

    // Further attempts after a failed open and after a failed transfer, and
    // the wait before each.
    unsigned retries = 2;
    unsigned retryDelay = 2000;

    // destination: a file URL or an absolute native path; an empty one throws
    // "Destination cannot be null", one that names no file
    // std::invalid_argument as well, and so does a request without an
    // address. expectedLength: the body size the caller knows of; a shorter
    // body is a failed transfer.
    void downloadToUrl(const platform::net::Request& request, const std::string& destination,
                       std::optional<std::int64_t> expectedLength = std::nullopt);
    // While running: std::logic_error "Download is currently running".
    void downloadToFile(const platform::net::Request& request, const file::File& destination,
                        std::optional<std::int64_t> expectedLength = std::nullopt);
    // When not running: the last run again from the beginning.
    void retry();
    // Ends a running run; "close" when done, at once when not running.
    void close();
    // Ends everything at once and removes every listener; no event. The
    // file of a run cut off is deleted.
    void dispose() override;

    bool isRunning() const { return _isRunning; }
    std::int64_t streamProgressLoaded() const { return _streamProgress.loaded; }
    std::int64_t streamProgressTotal() const { return _streamProgress.total; }

    // For tests and diagnostics.
    const platform::net::BodyPump& pump() const { return *_pump; }

private:
    enum class Outcome { Complete, Error };
    void startRun();
    void attempt();
    void onPumpError(const platform::net::PumpFailure& failure);
    void tryAgain();
    void end(Outcome outcome, std::string error = {});
    std::string describe(const char* action, const platform::file::Error& error) const;
    std::string address() const;

    std::shared_ptr<platform::net::BodyPump> _pump;
    bool _isRunning = false;
    bool _isClosing = false;
    std::optional<platform::net::Request> _request;
    std::optional<file::File> _destination;
    std::optional<std::int64_t> _expectedLength;
    LoadProgress _streamProgress;
    unsigned _openRetriesLeft = 0;
    unsigned _transferRetriesLeft = 0;
    RetryTimer _retryTimer;
    platform::Subscriptions _pumpSubscriptions;
};

} // namespace quenlo::loader::advanced
