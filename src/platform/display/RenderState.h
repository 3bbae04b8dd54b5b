#pragma once

#include <QRectF>

namespace platform::display {

// What a drawing pass knows besides the painter. The painter carries the
// transform (local to device) and the opacity of the object being drawn.
struct RenderState {
    // The device-space area that can still show anything (the target's
    // rectangle cut by every clip rectangle on the way down). Leaves outside
    // it are skipped.
    QRectF deviceClip;
};

} // namespace platform::display
