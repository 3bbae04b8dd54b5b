#pragma once

#include <cmath>

namespace screen {

// Nearest whole pixel, halves upward: the rounding of every size the screens
// compute from design units, stage sizes and measured bounds.
inline double roundHalfUp(double v)
{
    return std::floor(v + 0.5);
}

// round(n x scale) for a design size that is not a whole number of pixels
// (12 x s, 0.37 x the stage); whole design sizes go through
// application::utils::scaled, which is exact for the theme's tenths.
inline double scaledBy(double n, double scale)
{
    return roundHalfUp(n * scale);
}

} // namespace screen
