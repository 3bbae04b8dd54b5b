#pragma once

#include <QRgb>

namespace platform::display {

// A drop shadow beneath an object: its drawing's silhouette, blurred,
// coloured and offset. Lengths are in the object's own units.
struct DropShadowFilter {
    // How far the shadow is offset.
    double distance = 4;
    // The direction of the offset in radians: 0 points right, pi/2 down.
    double angle = 0.785398163397448; // down and to the right
    // The shadow's colour (0xRRGGBB) and opacity.
    QRgb color = 0x000000;
    double alpha = 0.5;
    // The blur radius; 0 gives a hard edge.
    double blur = 4;

    bool operator==(const DropShadowFilter&) const = default;
};

} // namespace platform::display
