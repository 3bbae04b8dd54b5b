#pragma once

#include "platform/display/DisplayObject.h"
#include "platform/display/Texture.h"

#include <memory>

namespace platform::display {

// What the sliced images share: a texture cut into regions, drawn into a box
// of the image's own size. The natural size is the texture's at
// `textureScale` units per texture unit. Setting width or height resizes the
// box (the scale stays).
class SliceImage : public DisplayObject {
public:
    const std::shared_ptr<Texture>& texture() const { return _texture; }
    double textureScale() const { return _textureScale; }

    void setWidth(double width) override;
    void setHeight(double height) override;
    // The box's size in the object's own space.
    void setSize(double width, double height);

    QRectF localBounds() const override { return {0, 0, _w, _h}; }

protected:
    SliceImage(std::shared_ptr<Texture> texture, double textureScale);

    std::shared_ptr<Texture> _texture;
    double _textureScale;
    double _w;
    double _h;
};

} // namespace platform::display
