/*
 * Keeps timers in two indexes that change together: _queue orders them by due time, _entries finds
 * them by id. Frames pass through the same queue as a single entry, remembered in _frameTimer and
 * added when rendering is on and someone wants a frame. rearm() asks the subclass to wake at the
 * earliest due time; the subclass answers with runDue(), which runs the items and requeues
 * intervals and frames. TimerHandle reaches its scheduler only while the weak _life has not
 * expired.
 */
#include "platform/core/Scheduler.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform {

Scheduler& Scheduler::current()
{
    return Current<Scheduler>::require("No scheduler installed");
}

bool Scheduler::hasCurrent()
{
    return Current<Scheduler>::get() != nullptr;
}

Scheduler::Scheduler() = default;

Scheduler::~Scheduler()
{
    // Expiring _life first makes the handles inactive, so a destroy callback that drops its handle
    // does not call into this half-destroyed scheduler.
    _life.reset();
    _current.leave();
    auto listeners = std::move(_destroyListeners);
    _destroyListeners.clear();
    for (auto& [id, fn] : listeners) fn();
}

TimerId Scheduler::schedule(double due, Kind kind, double interval, std::function<void()> fn)
{
    TimerId id = ++_seq;
    // The id breaks ties: items due at the same time run in the order they were scheduled.
    Key key{due, id};
    _queue.emplace(key, id);
    _entries.emplace(id, std::make_pair(key, Entry{kind, interval, std::move(fn)}));
    rearm();
    return id;
}

TimerId Scheduler::setTimeout(double ms, std::function<void()> fn)
{
    // Written as a negation so that NaN becomes 0 too; a NaN in a key would break the order of
    // _queue.
    if (!(ms > 0)) ms = 0;
    return schedule(now() + ms, Kind::Timeout, 0, std::move(fn));
}

TimerId Scheduler::setInterval(double ms, std::function<void()> fn)
{
    // A zero interval would spin the clock at one instant.
    if (!(ms >= 1)) ms = 1;
    return schedule(now() + ms, Kind::Interval, ms, std::move(fn));
}

TimerId Scheduler::nextFrame(std::function<void()> fn)
{
    // Ids of all kinds come from one counter, so cancel() and isPending() need no hint of the
    // kind.
    TimerId id = ++_seq;
    _nextFrame.emplace_back(id, std::move(fn));
    ensureFrameScheduled();
    return id;
}

TimerId Scheduler::onFrame(std::function<void(double)> fn)
{
    TimerId id = ++_seq;
    _frameListeners.emplace_back(id, std::move(fn));
    ensureFrameScheduled();
    return id;
}

TimerId Scheduler::onDestroy(std::function<void()> fn)
{
    TimerId id = ++_seq;
    _destroyListeners.emplace_back(id, std::move(fn));
    return id;
}

bool Scheduler::isPending(TimerId id) const
{
    if (_entries.count(id)) return true;
    auto has = [id](const auto& v) {
        return std::any_of(v.begin(), v.end(), [id](const auto& p) { return p.first == id; });
    };
    return has(_nextFrame) || has(_runningOnce) || has(_frameListeners) || has(_destroyListeners);
}

void Scheduler::cancel(TimerId id)
{
    if (id == 0) return;
    auto it = _entries.find(id);
    if (it != _entries.end()) {
        _queue.erase(it->second.first);
        _entries.erase(it);
        // If the queue is now empty this asks for nothing; a wake-up requested earlier may still
        // come and finds nothing to run.
        rearm();
        return;
    }
    auto drop = [id](auto& v) {
        v.erase(std::remove_if(v.begin(), v.end(), [id](const auto& p) { return p.first == id; }), v.end());
    };
    drop(_nextFrame);
    // Reaches callbacks of the frame in progress that have not run yet.
    drop(_runningOnce);
    drop(_frameListeners);
    drop(_destroyListeners);
}

void Scheduler::setRendering(bool rendering)
{
    if (_rendering == rendering) return;
    _rendering = rendering;
    if (!rendering) {
        if (_frameTimer) {
            TimerId t = _frameTimer;
            _frameTimer = 0;
            // Only the queue entry goes; frame listeners and next-frame callbacks stay registered
            // until rendering resumes.
            cancel(t);
        }
        _lastFrame = -1;
    } else {
        ensureFrameScheduled();
    }
}

void Scheduler::ensureFrameScheduled()
{
    if (!_rendering || _frameTimer) return;
    if (_nextFrame.empty() && _frameListeners.empty()) return;
    // Frames fall on a fixed 60 Hz grid from the scheduler's start; the next
    // one is strictly after now, so a callback added during a frame waits
    // for the following one.
    double t = now();
    // At t = 20 this is floor(1.2) + 1 = 2, due at 33.3 ms. The small addend keeps a time that is
    // on the grid, but computed a hair below it, from yielding the same frame again.
    double k = std::floor(t * 60.0 / 1000.0 + 1e-9) + 1;
    double due = k * 1000.0 / 60.0; // exact on whole seconds
    _frameTimer = schedule(due, Kind::Frame, 0, {});
}

void Scheduler::runFrame(double at)
{
    // Measured between due times, not actual run times. A frame due at 16.7 but run at 40 is
    // followed by the one at 50, whose listeners get 0.0333 s.
    double seconds = _lastFrame < 0 ? FRAME_MS / 1000.0 : (at - _lastFrame) / 1000.0;
    _lastFrame = at;

    // Callbacks of this frame are taken out first, so that one added now waits
    // for the next frame; one cancelled by an earlier callback is skipped.
    _runningOnce = std::move(_nextFrame);
    _nextFrame.clear();
    while (!_runningOnce.empty()) {
        // Taken off the list before the call, so a callback that throws is not queued again with
        // the rest.
        auto fn = std::move(_runningOnce.front().second);
        _runningOnce.erase(_runningOnce.begin());
        fn();
    }
    // Iterates over a copy because a listener may add or cancel others: an added one waits for the
    // next frame, a cancelled one fails the check below.
    auto listeners = _frameListeners;
    for (auto& [id, fn] : listeners) {
        bool still = std::any_of(_frameListeners.begin(), _frameListeners.end(),
                                 [id = id](const auto& p) { return p.first == id; });
        if (still) fn(seconds);
    }
}

void Scheduler::runDue(double upTo, const std::function<void(double)>& setTimeTo)
{
    while (!_queue.empty()) {
        auto first = _queue.begin();
        if (first->first.first > upTo) break;
        Key key = first->first;
        TimerId id = first->second;
        // The item leaves both indexes before it runs, so the callback can freely schedule or
        // cancel without invalidating anything used here.
        _queue.erase(first);
        auto node = _entries.extract(id);
        Entry entry = std::move(node.mapped().second);
        if (setTimeTo) setTimeTo(key.first);

        switch (entry.kind) {
        case Kind::Timeout:
            // Armed before the call, so the next item has its wake-up even if fn throws.
            rearm();
            entry.fn();
            break;
        case Kind::Interval: {
            // Re-queue under the same id before running, so the callback can cancel it.
            double next = std::max(key.first + entry.interval, now());
            // Missed ticks are dropped, not caught up: a 10 ms interval due at 100 but run at 135
            // gets max(110, 135) = 135, then 145. The new sequence number puts it behind items
            // already queued for that instant, while its public id stays the same.
            Key nk{next, ++_seq};
            _queue.emplace(nk, id);
            // Runs from a copy, since cancelling itself destroys the stored function in the middle
            // of the call.
            auto fn = entry.fn;
            _entries.emplace(id, std::make_pair(nk, std::move(entry)));
            rearm();
            fn();
            break;
        }
        case Kind::Frame: {
            // Must be zero before callbacks run, or ensureFrameScheduled() would take this
            // finished frame for a pending one.
            _frameTimer = 0;
            struct Reschedule {
                Scheduler* s;
                ~Reschedule()
                {
                    // After a throw, callbacks not yet run wait for the next frame.
                    auto& rest = s->_runningOnce;
                    // Goes in front of callbacks added during the frame, which keeps the order of
                    // registration.
                    s->_nextFrame.insert(s->_nextFrame.begin(), std::make_move_iterator(rest.begin()),
                                         std::make_move_iterator(rest.end()));
                    rest.clear();
                    s->ensureFrameScheduled();
                    // No frame follows: whoever asks for frames again later gets one
                    // frame's worth of time, not the idle gap since this one.
                    if (!s->_frameTimer) s->_lastFrame = -1;
                }
            } reschedule{this};
            runFrame(key.first);
            break;
        }
        }
    }
    rearm();
}

double Scheduler::nextDue() const
{
    if (_queue.empty()) return -1;
    return _queue.begin()->first.first;
}

void Scheduler::rearm()
{
    double due = nextDue();
    if (due >= 0) wakeAt(due);
}

TimerHandle::TimerHandle(Scheduler& scheduler, TimerId id) : _scheduler(&scheduler), _life(scheduler._life), _id(id) {}

// The source is left with id 0, so its destructor cancels nothing.
TimerHandle::TimerHandle(TimerHandle&& other) noexcept
    : _scheduler(std::exchange(other._scheduler, nullptr)), _life(std::move(other._life)),
      _id(std::exchange(other._id, 0))
{
}

TimerHandle& TimerHandle::operator=(TimerHandle&& other) noexcept
{
    if (this != &other) {
        // The old registration ends before the new one is taken over; the self-assignment check
        // keeps a handle from cancelling its own.
        cancel();
        _scheduler = std::exchange(other._scheduler, nullptr);
        _life = std::move(other._life);
        _id = std::exchange(other._id, 0);
    }
    return *this;
}

void TimerHandle::cancel()
{
    // active() tests _life before the raw pointer is used, as the scheduler may be gone.
    if (active()) _scheduler->cancel(_id);
    release();
}

void TimerHandle::release()
{
    _scheduler = nullptr;
    _life.reset();
    _id = 0;
}

} // namespace platform
