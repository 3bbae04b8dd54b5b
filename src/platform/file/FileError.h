#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

namespace platform::file {

// What went wrong in a file operation: the system's error number (an errno
// value such as ENOENT or ENOSPC) and its text.
struct Error {
    int number = 0;
    std::string text;

    // The error for a system error number, with the system's text for it.
    static Error fromNumber(int number);

    bool operator==(const Error&) const = default;
};

// The outcome of an operation without a value. Marked nodiscard: a failed
// write must be looked at, not dropped.
class [[nodiscard]] Status {
public:
    Status() = default;
    Status(Error error) : _error(std::move(error)) {}

    bool ok() const { return !_error; }
    explicit operator bool() const { return ok(); }
    // The error of a failed operation; an empty error after success.
    const Error& error() const
    {
        static const Error none;
        return _error ? *_error : none;
    }

private:
    std::optional<Error> _error;
};

// A value, or the error that prevented it.
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : _v(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : _v(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return _v.index() == 0; }
    explicit operator bool() const { return ok(); }

    // The value; asking a failed result for it is a programming error.
    const T& value() const
    {
        if (!ok()) throw std::logic_error("Result holds an error");
        return std::get<0>(_v);
    }
    T& value()
    {
        if (!ok()) throw std::logic_error("Result holds an error");
        return std::get<0>(_v);
    }
    const T& operator*() const { return value(); }
    const T* operator->() const { return &value(); }
    T valueOr(T fallback) const { return ok() ? std::get<0>(_v) : std::move(fallback); }

    const Error& error() const
    {
        static const Error none;
        return ok() ? none : std::get<1>(_v);
    }

private:
    std::variant<T, Error> _v;
};

} // namespace platform::file
