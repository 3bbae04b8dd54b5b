/*
 * Runs a download by handing the request and a file target to a body pump and translating the
 * pump's events into its own. The status event starts the speed monitor, progress feeds it, and
 * the three ending events meet in finish(). Calls made while the pump is running do not start a
 * second transfer.
 */
#include "application/net/CustomDownloader.h"

#include <exception>
#include <iostream>
#include <utility>

namespace application::net {

using platform::Event;
using platform::guarded;
using platform::net::BodyPump;

CustomDownloader::CustomDownloader(platform::net::Request request, std::string targetPath)
    : _request(std::move(request)),
      _targetPath(std::move(targetPath)),
      _pump(std::make_shared<BodyPump>()),
      _speedMonitor(std::make_shared<SpeedMonitor>())
{
    // Set here whatever the caller's request said, since the pump works on a streamed body.
    _request.reading = platform::net::Reading::Streamed;
    auto& p = *_pump;
    _subscriptions.listen(p, BodyPump::EVENT_STATUS, guarded(*this, [this](Event& e) {
                              if (const auto* head = e.dataAs<platform::net::ResponseHead>()) {
                                  _responseStatus = head->status;
                                  // The connection is open and answering: the rate counts from here.
                                  _speedMonitor->start();
                                  dispatchEventWith(HTTP_STATUS);
                              }
                          }));
    // The pump's own progress only feeds the speed monitor; listeners get "progress" from the
    // queued event below, with its payload passed through.
    _subscriptions.listen(p, BodyPump::EVENT_PROGRESS, guarded(*this, [this](Event& e) {
                              if (const auto* progress = e.dataAs<platform::net::Progress>())
                                  _speedMonitor->setLastProgress(static_cast<std::uint32_t>(progress->loaded));
                          }));
    _subscriptions.listen(p, BodyPump::EVENT_QUEUED, guarded(*this, [this](Event& e) {
                              dispatchEventWith(PROGRESS, false, e.data());
                          }));
    _subscriptions.listen(p, BodyPump::EVENT_COMPLETE, guarded(*this, [this](Event&) { finish(COMPLETE); }));
    _subscriptions.listen(p, BodyPump::EVENT_ERROR, guarded(*this, [this](Event&) { finish(ERROR); }));
    _subscriptions.listen(p, BodyPump::EVENT_STOP, guarded(*this, [this](Event&) { finish(STOP); }));
}

CustomDownloader::~CustomDownloader()
{
    // The handlers capture this, so they are detached before the pump is disposed and could report
    // to a half-destroyed object.
    _subscriptions.clear();
    _pump->dispose();
}

bool CustomDownloader::download()
{
    auto pin = lifeline().pin();
    // This refusal sends no event, unlike a failed start below, so a running transfer's listeners
    // are not disturbed.
    if (isDisposed() || _pump->isRunning()) return false;
    platform::net::PumpTarget target;
    target.path = _targetPath;
    target.temporarySuffix = TEMPORARY_SUFFIX;
    // One chunk at a time.
    target.queueBound = 1;
    try {
        _pump->start(_request, std::move(target));
    } catch (const std::exception& e) {
        std::cerr << "Download not started: " << e.what() << std::endl;
        // Listeners hear "error" before the caller sees false.
        finish(ERROR);
        return false;
    }
    return true;
}

void CustomDownloader::stop()
{
    auto pin = lifeline().pin();
    if (isDisposed()) return;
    _speedMonitor->stop();
    if (_pump->isRunning()) {
        // "stop" follows once the file is closed.
        _pump->stop();
        return;
    }
    // With nothing running the pump has no ending to report, so "stop" is sent from here, even if
    // no download was ever started.
    dispatchEventWith(STOP);
}

void CustomDownloader::finish(const char* event)
{
    // Stopped before the dispatch, so that listeners of the final event find the monitor already
    // at rest.
    _speedMonitor->stop();
    dispatchEventWith(event);
}

void CustomDownloader::dispose()
{
    if (isDisposed()) return;
    // Detached first, so that ending the pump cannot send a final event to listeners.
    _subscriptions.clear();
    // A transfer cut off takes its temporary file with it.
    _pump->dispose();
    _speedMonitor->dispose();
    EventDispatcher::dispose();
}

} // namespace application::net
