#pragma once

#include "application/net/SpeedMonitor.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Subscriptions.h"
#include "platform/net/BodyPump.h"
#include "platform/net/HttpTypes.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

namespace application::net {

// Streams one HTTP(S) resource into one local file, with progress.
//
// The body goes to disk in chunks while it arrives (everything waiting once
// more than 5120 bytes are, one chunk being written at a time; meanwhile the
// bytes wait in the HTTP request's bounded buffer, taken as soon as the
// write has drained), so the whole body is never held in memory. It is
// written under a temporary name beside the target ("<target>.download")
// and renamed to the target only once every byte is on disk and the file is
// closed: a half file never stands under the target's name. A body shorter
// than the length its response announced is a failure, like any transport,
// TLS or file failure.
//
// Events (all without payload but "progress"):
//   "httpResponseStatus" the response's status has arrived (responseStatus());
//                        every status is accepted, the caller decides;
//   "progress"           (platform::net::Progress) a chunk has just been
//                        handed to the file; none for the last chunk;
//   then exactly one of
//   "complete"           the whole body is in the target file;
//   "error"              the transfer or the file failed;
//   "stop"               after stop().
// The final event comes once the file is closed; after "error" and "stop"
// no temporary file is left and the target does not exist. The downloader
// sets no time-out of its own: a stalled transfer ends through the request's
// inactivity time-out (the request's inactivityTimeoutMs) or stop().
//
// The same object may download again after its final event; download()
// deletes an existing target first, also when the new transfer then fails.
// The request is sent once the temporary file is open.
class CustomDownloader : public platform::EventDispatcher {
public:
    static constexpr const char* COMPLETE = "complete";
    static constexpr const char* PROGRESS = "progress";
    static constexpr const char* HTTP_STATUS = "httpResponseStatus";
    static constexpr const char* ERROR = "error";
    static constexpr const char* STOP = "stop";

    // Bytes that must be waiting before a chunk is written.
    static constexpr std::int64_t CHUNK_THRESHOLD = platform::net::BodyPump::CHUNK_THRESHOLD;
    static constexpr const char* TEMPORARY_SUFFIX = ".download";

    // The request's method and headers are used as given; its body is read
    // as a stream. Nothing is fetched yet.
    CustomDownloader(platform::net::Request request, std::string targetPath);
    ~CustomDownloader() override;

    // Starts the download: false when one is running (or still closing) or
    // the start failed (no HTTP client: nothing is touched then), which is
    // then also reported by "error".
    bool download();
    // Ends any running download; "stop" follows once the file is closed (at
    // once when no file is open). No "complete" or "error" follows it.
    void stop();

    // The status of the last response; NaN until one has arrived.
    double responseStatus() const { return _responseStatus; }
    bool isDownloading() const { return _pump->isRunning(); }

    const std::string& targetPath() const { return _targetPath; }
    std::string temporaryPath() const { return _targetPath + TEMPORARY_SUFFIX; }
    const platform::net::Request& request() const { return _request; }
    SpeedMonitor& speedMonitor() { return *_speedMonitor; }

    // Stops without any further event and drops every listener.
    void dispose() override;

private:
    void finish(const char* event);

    platform::net::Request _request;
    std::string _targetPath;
    double _responseStatus = std::numeric_limits<double>::quiet_NaN();

    std::shared_ptr<platform::net::BodyPump> _pump;
    platform::Subscriptions _subscriptions;
    std::shared_ptr<SpeedMonitor> _speedMonitor;
};

} // namespace application::net
