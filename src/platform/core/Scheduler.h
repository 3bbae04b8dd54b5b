#pragma once

#include "platform/core/Current.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

using TimerId = std::uint64_t;

// The one clock of the UI thread: one-shot and repeating timers, display
// frames (60 a second while rendering runs and someone wants a frame),
// next-frame callbacks and the wall clock. Every callback runs on the UI
// thread; every registration can be cancelled by its id (0 is never an id).
//
// The application uses QtScheduler; tests use ManualClock, whose advance()
// runs due timers and frames in time order without waiting.
class Scheduler {
public:
    static constexpr double FRAME_MS = 1000.0 / 60.0;

    // The scheduler in use on the UI thread: the newest one that still exists.
    static Scheduler& current();
    static bool hasCurrent();

    Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;
    virtual ~Scheduler();

    // Milliseconds on a monotonic scale that starts at the scheduler's creation.
    double now() const { return monotonicNow(); }
    // Milliseconds since the Unix epoch.
    virtual double wallClock() const = 0;

    TimerId setTimeout(double ms, std::function<void()> fn);
    TimerId setInterval(double ms, std::function<void()> fn);
    // Runs fn in a later turn, before any timer that is due later.
    TimerId post(std::function<void()> fn) { return setTimeout(0, std::move(fn)); }
    // Runs fn once at the start of the next display frame.
    TimerId nextFrame(std::function<void()> fn);
    // Runs fn at every display frame with the seconds since the previous frame
    // (one frame's worth for the first frame after frames were idle or off).
    TimerId onFrame(std::function<void(double seconds)> fn);
    // Runs fn when this scheduler is destroyed, after it stopped being current,
    // so that long-lived users of the clock can let go of it. fn must not call
    // back into this scheduler.
    TimerId onDestroy(std::function<void()> fn);
    // Cancels a timer, a next-frame callback, a frame or a destroy listener.
    void cancel(TimerId id);
    bool isPending(TimerId id) const;

    // Frames run only while rendering; timers run regardless.
    void setRendering(bool rendering);
    bool isRendering() const { return _rendering; }

protected:
    virtual double monotonicNow() const = 0;
    // Asks to be woken (runDue) at the given monotonic time; a later call replaces it.
    virtual void wakeAt(double atMs) = 0;
    // Runs everything due at or before `upTo`, in time order, advancing
    // `setTimeTo` before each call when the clock is simulated.
    void runDue(double upTo, const std::function<void(double)>& setTimeTo = {});
    // Earliest due time of anything pending, or a negative number.
    double nextDue() const;
    // Asks wakeAt for the earliest pending item.
    void rearm();

private:
    enum class Kind { Timeout, Interval, Frame };
    struct Entry {
        Kind kind;
        double interval;
        std::function<void()> fn;
    };
    using Key = std::pair<double, std::uint64_t>;

    TimerId schedule(double due, Kind kind, double interval, std::function<void()> fn);
    void runFrame(double at);
    void ensureFrameScheduled();

    std::uint64_t _seq = 0;
    std::map<Key, TimerId> _queue;
    std::unordered_map<TimerId, std::pair<Key, Entry>> _entries;
    std::vector<std::pair<TimerId, std::function<void()>>> _nextFrame;
    std::vector<std::pair<TimerId, std::function<void()>>> _runningOnce;
    std::vector<std::pair<TimerId, std::function<void(double)>>> _frameListeners;
    std::vector<std::pair<TimerId, std::function<void()>>> _destroyListeners;
    TimerId _frameTimer = 0;
    double _lastFrame = -1;
    bool _rendering = true;
    Current<Scheduler> _current{*this};
    // Expires when the scheduler goes, for the handles made on it.
    std::shared_ptr<const bool> _life = std::make_shared<const bool>(true);
    friend class TimerHandle;
};

// A registration (timer, frame listener, next-frame callback) together with
// the scheduler it was made on. cancel(), assigning another handle and the
// destructor cancel it on that scheduler, whichever one is current, and do
// nothing once that scheduler is gone, so an object may outlive the clock it
// used without reaching into its successor.
class TimerHandle {
public:
    TimerHandle() = default;
    TimerHandle(Scheduler& scheduler, TimerId id);
    TimerHandle(TimerHandle&& other) noexcept;
    TimerHandle& operator=(TimerHandle&& other) noexcept;
    TimerHandle(const TimerHandle&) = delete;
    TimerHandle& operator=(const TimerHandle&) = delete;
    ~TimerHandle() { cancel(); }

    void cancel();
    // Lets go of the registration without cancelling it (a one-shot that ran).
    void release();
    // Whether it holds a registration on a scheduler that still exists.
    bool active() const { return _id != 0 && !_life.expired(); }
    TimerId id() const { return _id; }
    // The scheduler it was made on, while that exists.
    Scheduler* scheduler() const { return active() ? _scheduler : nullptr; }

private:
    Scheduler* _scheduler = nullptr;
    std::weak_ptr<const bool> _life;
    TimerId _id = 0;
};

} // namespace platform
