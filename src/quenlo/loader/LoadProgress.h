#pragma once

#include <cstdint>

namespace quenlo::loader {

// The payload of a "progress" of one resource or one file: bytes received so
// far and the total the transport expects (0 while it is not known). Every
// report carries its own copy.
struct LoadProgress {
    std::int64_t loaded = 0;
    std::int64_t total = 0;

    bool operator==(const LoadProgress&) const = default;
};

} // namespace quenlo::loader
