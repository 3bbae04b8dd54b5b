#pragma once

#include <string_view>

namespace platform::anim {

// Maps the share of a tween's time that has passed (0 to 1) to the share of
// the way its values have gone (0 at 0, 1 at 1).
using Transition = double (*)(double ratio);

namespace transitions {

// Constant speed.
double linear(double ratio);
// Starts slowly and speeds up: ratio².
double easeIn(double ratio);
// Starts fast and slows down: 1 − (1 − ratio)².
double easeOut(double ratio);
// Starts faster and settles more softly than easeOut: 1 − (1 − ratio)³.
double easeOutCubic(double ratio);

} // namespace transitions

// The transition of that name: "linear", "easeIn", "easeOut" or "easeOutCubic".
// Throws std::invalid_argument for any other name.
Transition transitionNamed(std::string_view name);

} // namespace platform::anim
