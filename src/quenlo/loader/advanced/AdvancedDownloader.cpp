/*
 * Runs one download at a time through a single BodyPump that is reused for every run, and repeats
 * failed attempts. The download methods check and store their arguments, startRun fills the retry
 * budgets and attempt hands the request to the pump. Pump events decide the rest: completion goes
 * to end, while an error goes to onPumpError, which either schedules another attempt through
 * tryAgain or finishes in end. _isRunning stays true during the waits between attempts, so it
 * describes the whole run and not the pump.
 */
#include "quenlo/loader/advanced/AdvancedDownloader.h"

#include "quenlo/events/QuenloEvents.h"
#include "quenlo/loader/Listening.h"

#include <exception>
#include <stdexcept>

namespace quenlo::loader::advanced {

using events::QuenloEvents;
using platform::Event;
using platform::net::BodyPump;
using platform::net::PumpFailure;

namespace {

constexpr const char* IO_LABEL = "I/O error";
constexpr const char* SECURITY_LABEL = "Security error";

} // namespace

// These subscriptions last as long as the object; retries and later runs use the same pump and
// need no new ones.
AdvancedDownloader::AdvancedDownloader() : _pump(std::make_shared<BodyPump>())
{
    auto& p = *_pump;
    listenPinned(_pumpSubscriptions, *this, p, BodyPump::EVENT_PROGRESS, [this](Event& e) {
        const auto* progress = e.dataAs<platform::net::Progress>();
        if (!progress) return;
        // Stored before the dispatch, so the progress getters agree with the event. A negative
        // total becomes 0: 300 of -1 is reported as 300 of 0.
        _streamProgress = LoadProgress{progress->loaded, progress->total < 0 ? 0 : progress->total};
        dispatchEventWith(QuenloEvents::PROGRESS, false, _streamProgress);
    });
    listenPinned(_pumpSubscriptions, *this, p, BodyPump::EVENT_COMPLETE, [this](Event& e) {
        // The received count serves as the total as well, so 700 bytes give 700 of 700 even if no
        // total was known. Without a payload the last progress values stand.
        if (const auto* progress = e.dataAs<platform::net::Progress>())
            _streamProgress = LoadProgress{progress->loaded, progress->loaded};
        end(Outcome::Complete);
    });
    listenPinned(_pumpSubscriptions, *this, p, BodyPump::EVENT_ERROR, [this](Event& e) {
        if (const auto* failure = e.dataAs<PumpFailure>()) onPumpError(*failure);
    });
    listenPinned(_pumpSubscriptions, *this, p, BodyPump::EVENT_STOP, [this](Event&) {
        // Both flags fall before the dispatch, so a "close" listener may start the next download
        // at once.
        _isRunning = false;
        _isClosing = false;
        dispatchEventWith(QuenloEvents::CLOSE);
    });
}

AdvancedDownloader::~AdvancedDownloader()
{
    // No handler may run once destruction has begun, so they are removed before the pump is
    // disposed.
    _pumpSubscriptions.clear();
    _pump->dispose();
}

std::string AdvancedDownloader::address() const
{
    return _request ? _request->url : std::string();
}

std::string AdvancedDownloader::describe(const char* action, const platform::file::Error& error) const
{
    // Error number 2 with the text "not found" ends the message in ": 2(not found)".
    return std::string("I/O error while ") + action + " file " + (_destination ? _destination->url() : std::string())
        + ": " + std::to_string(error.number) + "(" + error.text + ")";
}

void AdvancedDownloader::downloadToUrl(const platform::net::Request& request, const std::string& destination,
                                       std::optional<std::int64_t> expectedLength)
{
    if (destination.empty()) throw std::invalid_argument("Destination cannot be null");
    auto file = file::File::fromText(destination);
    if (!file) throw std::invalid_argument("Destination must be a file URL or an absolute path");
    downloadToFile(request, *file, expectedLength);
}

void AdvancedDownloader::downloadToFile(const platform::net::Request& request, const file::File& destination,
                                        std::optional<std::int64_t> expectedLength)
{
    if (destination.nativePath().empty()) throw std::invalid_argument("Destination cannot be null");
    // Tested before the members are assigned: replacing them during a run would make its next
    // retry fetch the new request into the new file.
    if (_isRunning) throw std::logic_error("Download is currently running");
    if (request.url.empty()) throw std::invalid_argument("Request cannot be null or without an address");
    _request = request;
    _destination = destination;
    _expectedLength = expectedLength;
    startRun();
}

void AdvancedDownloader::retry()
{
    // Returns silently during a run and before the first download. Otherwise the stored request,
    // destination and expected length are used again, with full retry budgets.
    if (_isRunning || !_request || !_destination) return;
    startRun();
}

void AdvancedDownloader::startRun()
{
    _streamProgress = {};
    _isRunning = true;
    _isClosing = false;
    // The budgets are separate. With retries at 2, a run can survive two failed opens and two
    // failed transfers, which makes five attempts at most. Changing retries during a run does not
    // affect it.
    _openRetriesLeft = retries;
    _transferRetriesLeft = retries;
    attempt();
}

void AdvancedDownloader::attempt()
{
    platform::net::PumpTarget target;
    target.path = _destination->nativePath();
    target.queueBound = MAX_QUEUED_BYTES;
    // Any other status comes back as a Stage::Status failure, which onPumpError may try again.
    target.requiredStatus = 200;
    target.expectedLength = _expectedLength;
    // An exception from start() ends the run without using a retry. If it escaped, _isRunning
    // would stay true and block every later download.
    try {
        _pump->start(*_request, std::move(target));
    } catch (const std::exception& e) {
        end(Outcome::Error, std::string(STREAM_ERROR_PREFIX) + e.what());
    }
}

void AdvancedDownloader::onPumpError(const PumpFailure& failure)
{
    using Stage = PumpFailure::Stage;
    // File stages are dealt with inside the switch; the three network stages break out of it and
    // share the transfer budget below.
    switch (failure.stage) {
    case Stage::Open:
        if (_openRetriesLeft > 0) {
            --_openRetriesLeft;
            tryAgain();
            return;
        }
        end(Outcome::Error, FILE_WRITER_ERROR_PREFIX + describe("opening", failure.fileError));
        return;
    case Stage::Write:
        // Not tried again: storage that refused a write is not going to take the body.
        end(Outcome::Error, FILE_WRITER_ERROR_PREFIX + describe("writing", failure.fileError));
        return;
    case Stage::Close:
    // A failed rename is reported as "closing" too, and neither of these stages is tried again.
    case Stage::Rename:
        end(Outcome::Error, FILE_WRITER_ERROR_PREFIX + describe("closing", failure.fileError));
        return;
    case Stage::Status:
    case Stage::Transfer:
    case Stage::ShortBody:
        break;
    }

    std::string text;
    if (failure.stage == Stage::Status) {
        text = "Invalid HTTP Status code (" + std::to_string(failure.status) + ") while loading " + address();
    } else {
        // The transport gives no error number; its text says what happened.
        const bool tls = failure.stage == Stage::Transfer && failure.transfer.kind == platform::net::FailureKind::Tls;
        text = std::string(tls ? SECURITY_LABEL : IO_LABEL) + " while loading " + address() + ": " + failure.message;
    }
    // With retries at 2, the first and second transfer failures schedule another attempt and the
    // third falls through to end() with the text built above.
    if (_transferRetriesLeft > 0) {
        --_transferRetriesLeft;
        // The next attempt starts from the first byte.
        _streamProgress = {};
        tryAgain();
        return;
    }
    end(Outcome::Error, STREAM_ERROR_PREFIX + text);
}

void AdvancedDownloader::tryAgain()
{
    // The state may have changed by the time the timer fires, so an attempt starts only if the run
    // is still on, is not closing and the pump is idle. retryDelay is read anew for each wait.
    _retryTimer.start(retryDelay, platform::guarded(*this, [this] {
                          if (_isRunning && !_isClosing && !_pump->isRunning()) attempt();
                      }));
}

void AdvancedDownloader::end(Outcome outcome, std::string error)
{
    // The wait is cancelled and the flags are down before the first event, so isRunning() already
    // reads false in a "close" handler.
    _retryTimer.cancel();
    _isRunning = false;
    _isClosing = false;
    dispatchEventWith(QuenloEvents::CLOSE);
    // A "close" listener may have disposed the downloader; the second event is then dropped.
    if (isDisposed()) return;
    if (outcome == Outcome::Complete) {
        dispatchEventWith(QuenloEvents::COMPLETE, false, _streamProgress);
    } else {
        dispatchEventWith(QuenloEvents::ERROR, false, std::move(error));
    }
}

void AdvancedDownloader::close()
{
    // A repeated call while the pump is stopping adds nothing: the one "close" that follows
    // answers both.
    if (_isClosing) return;
    if (!_isRunning) {
        dispatchEventWith(QuenloEvents::CLOSE);
        return;
    }
    _retryTimer.cancel();
    // _isRunning stays true until the pump reports its stop, so a new download is refused while
    // the old file is still being dealt with.
    if (_pump->isRunning()) {
        // "close" once the pump has closed and deleted the file.
        _isClosing = true;
        _pump->stop();
        return;
    }
    // Waiting to try again: nothing is open.
    _isRunning = false;
    dispatchEventWith(QuenloEvents::CLOSE);
}

void AdvancedDownloader::dispose()
{
    // Without its handlers the pump can neither send "close" nor schedule a retry while it is
    // disposed. The timer is cancelled after that, when no pump event can set it again.
    _pumpSubscriptions.clear();
    _pump->dispose();
    _retryTimer.cancel();
    _isRunning = false;
    _isClosing = false;
    removeEventListeners();
    platform::EventDispatcher::dispose();
}

} // namespace quenlo::loader::advanced
