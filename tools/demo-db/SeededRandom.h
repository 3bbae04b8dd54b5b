#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace demodb {

// A small generator of its own (SplitMix64), so that one seed gives the same
// numbers with every standard library: the standard distributions may differ.
class SeededRandom {
public:
    explicit SeededRandom(std::uint64_t seed) : _state(seed) {}

    std::uint64_t next()
    {
        std::uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 to n - 1 (n > 0); the slight bias of the modulo does not matter here.
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
    // lo to hi, both included.
    int between(int lo, int hi) { return lo + static_cast<int>(below(static_cast<std::size_t>(hi - lo + 1))); }
    // True in `percent` of the calls.
    bool chance(int percent) { return below(100) < static_cast<std::size_t>(percent); }
    // 0 to n - 1 in a random order.
    std::vector<std::size_t> shuffledIndices(std::size_t n)
    {
        std::vector<std::size_t> order(n);
        for (std::size_t i = 0; i < n; ++i) order[i] = i;
        for (std::size_t i = n; i > 1; --i) std::swap(order[i - 1], order[below(i)]);
        return order;
    }
    template <class T>
    const T& pick(const std::vector<T>& from)
    {
        return from[below(from.size())];
    }

private:
    std::uint64_t _state;
};

} // namespace demodb
