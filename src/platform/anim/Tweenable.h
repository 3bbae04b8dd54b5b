#pragma once

#include <string_view>

namespace platform::anim {

// An object whose numeric properties tweens can read and write by name
// ("x", "y", "alpha", "scaleX", "width", ...).
class Tweenable {
public:
    virtual ~Tweenable() = default;
    // False when the object has no numeric property of that name.
    virtual bool tweenGet(std::string_view property, double& value) const = 0;
    virtual bool tweenSet(std::string_view property, double value) = 0;
};

} // namespace platform::anim
