#pragma once

#include <stdexcept>

namespace platform {

// Which instance of T the static accessors of T answer: each instance that
// takes part holds a Current<T> made with it, and the newest one that has not
// left is current. Instances leave when their Current<T> goes (or earlier, by
// leave()), in any order: the one made before becomes current again only if
// it is still there, never one that no longer exists.
//
// The instances form a list through their members, so no storage outlives
// them and nothing is allocated. UI thread only.
template <class T>
class Current {
public:
    explicit Current(T& self) noexcept : _self(&self), _below(_top)
    {
        if (_top) _top->_above = this;
        _top = this;
    }
    Current(const Current&) = delete;
    Current& operator=(const Current&) = delete;
    ~Current() { leave(); }

    // Stops taking part; the newest one left is current. Once only.
    void leave() noexcept
    {
        if (!_joined) return;
        _joined = false;
        if (_above) _above->_below = _below;
        if (_below) _below->_above = _above;
        if (_top == this) _top = _below;
        _above = _below = nullptr;
    }
    bool joined() const noexcept { return _joined; }

    // The current instance, or null.
    static T* get() noexcept { return _top ? _top->_self : nullptr; }
    // The current instance; std::logic_error with `missing` when there is none.
    static T& require(const char* missing)
    {
        if (!_top) throw std::logic_error(missing);
        return *_top->_self;
    }

private:
    T* _self;
    Current* _below;
    Current* _above = nullptr;
    bool _joined = true;
    inline static Current* _top = nullptr;
};

} // namespace platform
