#pragma once

#include "platform/display/SliceImage.h"

#include <memory>

namespace platform::display {

enum class SliceDirection { Horizontal, Vertical };

// A texture cut into three regions along one direction: the first and the
// last keep their proportions, the middle one stretches. Across the
// direction the whole texture scales to the image's size, and the end
// regions scale with it (a horizontal bar twice as high has end caps twice
// as wide).
//
// Region sizes are in texture pixels along the direction; the last region is
// what remains of the texture. The natural size is the texture's at
// `textureScale` units per texture unit. Setting width or height resizes the
// image (the scale stays); a length smaller than the end regions shrinks them.
class ThreeSliceImage : public SliceImage {
public:
    ThreeSliceImage(std::shared_ptr<Texture> texture, SliceDirection direction, double firstRegion, double middleRegion,
                    double textureScale = 1.0);

    SliceDirection direction() const { return _direction; }
    double firstRegion() const { return _first; }
    double middleRegion() const { return _middle; }

    void render(QPainter& painter, const RenderState& state) const override;

private:
    SliceDirection _direction;
    double _first;
    double _middle;
};

} // namespace platform::display
