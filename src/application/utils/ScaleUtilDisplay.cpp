// The sizing rules of ScaleUtil applied to display objects.
#include "application/utils/ScaleUtil.h"

#include "platform/display/DisplayObject.h"
#include "platform/display/Image.h"

#include <cmath>

namespace application::utils {

namespace {

using platform::display::DisplayObject;
using platform::display::Image;

// The four values go in by position, in the order of the Scaled fields. They are read anew at each
// call, so a second rule applied to the same object starts from the result of the first.
ScaleUtil::Scaled measure(const DisplayObject& object)
{
    return {object.width(), object.height(), object.scaleX(), object.scaleY()};
}

// An object of no size has no factor; it is left as it was.
DisplayObject& applyScale(DisplayObject& object, const ScaleUtil::Scaled& result)
{
    // One factor that is infinite or NaN is enough to leave both axes untouched, so an object is
    // not scaled on one axis alone.
    if (!std::isfinite(result.scaleX) || !std::isfinite(result.scaleY)) return object;
    // The comparison is exact and spares the setter call when the rule leaves the factor as it
    // was.
    if (result.scaleX != object.scaleX()) object.setScaleX(result.scaleX);
    if (result.scaleY != object.scaleY()) object.setScaleY(result.scaleY);
    return object;
}

} // namespace

ScaleUtil::Rect ScaleUtil::objectFitTo(DisplayObject& object, const Rect& target)
{
    // The fit is computed from both sizes before either is written, so setting the width cannot
    // influence the height that goes into it.
    const Rect fitted = fitTo(object.width(), object.height(), target);
    // Width and height are written together or not at all. The object is not moved, and the
    // rectangle is returned even when it was not applied.
    if (std::isfinite(fitted.width) && std::isfinite(fitted.height)) {
        object.setWidth(fitted.width);
        object.setHeight(fitted.height);
    }
    return fitted;
}

Image& ScaleUtil::imageFitTo(Image& image, const Rect& target)
{
    objectFitTo(image, target);
    return image;
}

DisplayObject& ScaleUtil::objectMaxBounds(DisplayObject& object, double maxWidth, double maxHeight)
{
    // Three steps: measure reads the object, the rule works on plain numbers, applyScale writes
    // the factors back. The other scaling methods below differ only in the rule.
    return applyScale(object, maxBounds(measure(object), maxWidth, maxHeight));
}

void ScaleUtil::imageMaxBounds(Image& image, double maxWidth, double maxHeight)
{
    objectMaxBounds(image, maxWidth, maxHeight);
}

DisplayObject& ScaleUtil::objectMinBounds(DisplayObject& object, double minWidth, double minHeight)
{
    return applyScale(object, minBounds(measure(object), minWidth, minHeight));
}

DisplayObject& ScaleUtil::objectFitDimension(DisplayObject& object, double width, double height)
{
    return applyScale(object, fitDimension(measure(object), width, height));
}

Image& ScaleUtil::imageFitDimension(Image& image, double width, double height)
{
    // The call returns the same object as a DisplayObject, so the image is returned separately to
    // keep its type.
    objectFitDimension(image, width, height);
    return image;
}

DisplayObject& ScaleUtil::objectStretchDimension(DisplayObject& object, double width, double height)
{
    return applyScale(object, stretchDimension(measure(object), width, height));
}

DisplayObject& ScaleUtil::objectFitWidth(DisplayObject& object, double width)
{
    return applyScale(object, fitWidth(measure(object), width));
}

Image& ScaleUtil::imageFitWidth(Image& image, double width)
{
    objectFitWidth(image, width);
    return image;
}

DisplayObject& ScaleUtil::objectFitHeight(DisplayObject& object, double height)
{
    return applyScale(object, fitHeight(measure(object), height));
}

Image& ScaleUtil::imageFitHeight(Image& image, double height)
{
    objectFitHeight(image, height);
    return image;
}

} // namespace application::utils
