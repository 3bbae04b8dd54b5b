#pragma once

#include <memory>
#include <utility>

namespace platform {

// Base of every object that releases what it holds in dispose().
//
// Ownership model: objects are held by std::shared_ptr. Anything that calls back
// into an object later (an event dispatch, a timer, a tween, a request) pins it
// for the length of the call, so an object may dispose itself, or be dropped by
// its owner, from inside its own callback and stay valid until that call returns.
// Callbacks registered for an object are guarded by its Lifeline: after dispose()
// (or destruction) they are skipped, so no callback reaches a disposed object.
class Disposable : public std::enable_shared_from_this<Disposable> {
public:
    Disposable();
    Disposable(const Disposable&) = delete;
    Disposable& operator=(const Disposable&) = delete;
    virtual ~Disposable();

    // Releases what the object holds. Calling it again does nothing.
    // Subclasses override, release their own things, then call the base.
    virtual void dispose();
    bool isDisposed() const { return _disposed; }

    class Lifeline;
    Lifeline lifeline() const;

private:
    bool _disposed = false;
    std::shared_ptr<bool> _alive;
};

// A weak handle on a Disposable: tells whether it is still alive and not
// disposed, and pins it (when it is shared-owned) while a callback runs.
class Disposable::Lifeline {
public:
    Lifeline() = default;

    // Empty when the object is gone or disposed; otherwise a token that keeps
    // a shared-owned object alive while it is held.
    std::shared_ptr<const void> pin() const;
    bool alive() const;

private:
    friend class Disposable;
    std::weak_ptr<bool> _alive;
    const Disposable* _raw = nullptr;
};

// Wraps a callback so that it runs only while `owner` is alive and not
// disposed, with the owner pinned for the length of the call.
template <class F>
auto guarded(const Disposable& owner, F fn)
{
    return [life = owner.lifeline(), fn = std::move(fn)](auto&&... args) mutable {
        auto pin = life.pin();
        if (!pin) return;
        fn(std::forward<decltype(args)>(args)...);
    };
}

} // namespace platform
