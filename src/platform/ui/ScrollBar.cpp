/*
 * Computes the length and place of a thumb from a scroll range, a position and a page length.
 * setValues() stores the numbers unclamped, and draw() handles positions past either end. One set
 * of formulas serves both directions, with "along" and "across" chosen from the direction.
 */
#include "platform/ui/ScrollBar.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

SimpleScrollBar::SimpleScrollBar(Direction direction) : _direction(direction)
{
    setTouchable(false);
}

void SimpleScrollBar::setDirection(Direction direction)
{
    if (direction == _direction) return;
    _direction = direction;
    invalidate(INVALIDATION_STYLES);
}

void SimpleScrollBar::setThumbSkin(std::shared_ptr<display::DisplayObject> skin)
{
    if (skin == _thumb) return;
    if (_thumb) removeChild(_thumb.get(), true);
    _thumb = std::move(skin);
    if (_thumb) {
        // The preset size is taken before draw() stretches the skin; it later sets the bar's
        // natural size and the thumb's shortest length.
        _thumbWidth = _thumb->width();
        _thumbHeight = _thumb->height();
        addChild(_thumb);
    }
    invalidate(INVALIDATION_SKIN);
}

void SimpleScrollBar::setPadding(const Padding& padding)
{
    if (padding == _padding) return;
    _padding = padding;
    invalidate(INVALIDATION_STYLES);
}

void SimpleScrollBar::setValues(double minimum, double maximum, double value, double page)
{
    if (minimum == _min && maximum == _max && value == _value && page == _page) return;
    _min = minimum;
    _max = maximum;
    _value = value;
    _page = page;
    invalidate(INVALIDATION_DATA);
}

void SimpleScrollBar::draw()
{
    const bool vertical = _direction == Direction::Vertical;
    const double thumbPreset = vertical ? _thumbHeight : _thumbWidth;
    const double thumbThickness = vertical ? _thumbWidth : _thumbHeight;
    const double across = thumbThickness + (vertical ? _padding.left + _padding.right : _padding.top + _padding.bottom);
    const double along = thumbPreset + (vertical ? _padding.top + _padding.bottom : _padding.left + _padding.right);
    setSizeInternal(vertical ? across : along, vertical ? along : across);
    if (!_thumb) return;

    const double length = vertical ? actualHeight() : actualWidth();
    const double start = vertical ? _padding.top : _padding.left;
    const double end = vertical ? _padding.bottom : _padding.right;
    const double track = std::max(0.0, length - start - end);
    const double range = _max - _min;
    double thumbLen = track;
    // The page's share of the whole content: a track of 200, a range of 300 and a page of 100 give
    // 200 * 100 / 400 = 50. Without a range or a page the thumb fills the track.
    if (range > 0 && _page > 0) thumbLen = track * _page / (range + _page);
    // Pulled past an end, the thumb shrinks by the overshoot.
    double overshoot = 0;
    if (_value < _min) overshoot = _min - _value;
    else if (_value > _max) overshoot = _value - _max;
    // In the example above, a position 50 past an end shortens the thumb from 50 to 25.
    if (overshoot > 0 && _page > 0) thumbLen -= thumbLen * overshoot / _page;
    // The lower limit is cut to the track, as std::clamp needs it no greater than the upper one.
    thumbLen = std::clamp(thumbLen, std::min(thumbPreset, track), track);
    double ratio = range > 0 ? (std::clamp(_value, _min, _max) - _min) / range : 0;
    // The ratio stays within 0 and 1, so a thumb pulled past an end rests against it. Halfway
    // through the range, the thumb of 50 starts 75 into the track.
    const double pos = start + (track - thumbLen) * ratio;
    if (vertical) {
        _thumb->setPosition(std::round(_padding.left), std::round(pos));
        _thumb->setHeight(thumbLen);
    } else {
        _thumb->setPosition(std::round(pos), std::round(_padding.top));
        _thumb->setWidth(thumbLen);
    }
}

} // namespace platform::ui
