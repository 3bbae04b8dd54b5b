/*
 * Stateless easing curves for tweens, and a lookup from name to curve.
 */
#include "platform/anim/Transitions.h"

#include <stdexcept>
#include <string>

namespace platform::anim {

namespace transitions {

double linear(double ratio)
{
    return ratio;
}

double easeIn(double ratio)
{
    // Halfway through the time, 0.5 gives 0.25.
    return ratio * ratio;
}

double easeOut(double ratio)
{
    double rest = 1 - ratio;
    // At 0.5 this gives 0.75.
    return 1 - rest * rest;
}

double easeOutCubic(double ratio)
{
    double rest = 1 - ratio;
    // At 0.5 this gives 0.875, ahead of easeOut.
    return 1 - rest * rest * rest;
}

} // namespace transitions

Transition transitionNamed(std::string_view name)
{
    // Names match exactly, including case; an empty name throws too.
    if (name == "linear") return transitions::linear;
    if (name == "easeIn") return transitions::easeIn;
    if (name == "easeOut") return transitions::easeOut;
    if (name == "easeOutCubic") return transitions::easeOutCubic;
    throw std::invalid_argument("Unknown transition \"" + std::string(name) + "\"");
}

} // namespace platform::anim
