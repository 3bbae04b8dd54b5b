#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace fuzzing {

// Takes typed values off the front of a fuzz input. Past its end every value
// is zero and every text empty, so any input is a valid sequence of values.
class FuzzInput {
public:
    explicit FuzzInput(std::string_view data) : _data(data) {}

    bool empty() const { return _data.empty(); }

    std::uint8_t byte()
    {
        if (_data.empty()) return 0;
        const auto b = static_cast<std::uint8_t>(_data.front());
        _data.remove_prefix(1);
        return b;
    }

    // The bytes of a T as they come (zero-filled when the input runs out).
    template <class T>
    T raw()
    {
        unsigned char bytes[sizeof(T)] = {};
        const std::size_t n = _data.size() < sizeof(T) ? _data.size() : sizeof(T);
        std::memcpy(bytes, _data.data(), n);
        _data.remove_prefix(n);
        T value;
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }

    // A text of up to 255 bytes: a length byte, then that many bytes.
    std::string_view text()
    {
        const std::size_t length = byte();
        const std::string_view out = _data.substr(0, length);
        _data.remove_prefix(out.size());
        return out;
    }

    // Everything not yet taken.
    std::string_view rest()
    {
        const std::string_view out = _data;
        _data = {};
        return out;
    }

private:
    std::string_view _data;
};

} // namespace fuzzing
