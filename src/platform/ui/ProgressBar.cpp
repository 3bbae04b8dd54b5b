/*
 * Turns a value within a range into the width of a fill skin. The setters store their input and
 * invalidate; draw() then works out the sizes from the current state. The value is clamped when it
 * is set and again when either end of the range moves.
 */
#include "platform/ui/ProgressBar.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

ProgressBar::ProgressBar()
{
    setTouchable(false);
}

void ProgressBar::setMinimum(double v)
{
    _minimum = v;
    // Clamps the stored value to the new range. The invalidate() below is still needed, since
    // setValue() returns early when the value stays the same although its share of the range has
    // changed.
    setValue(_value);
    invalidate(INVALIDATION_DATA);
}

void ProgressBar::setMaximum(double v)
{
    _maximum = v;
    setValue(_value);
    invalidate(INVALIDATION_DATA);
}

void ProgressBar::setValue(double v)
{
    // The ends may be reversed, also briefly: going from 0..1 to 10..20 passes through 10..1.
    // std::clamp needs them in order.
    const double lo = std::min(_minimum, _maximum), hi = std::max(_minimum, _maximum);
    v = std::isnan(v) ? lo : std::clamp(v, lo, hi);
    if (v == _value) return;
    _value = v;
    invalidate(INVALIDATION_DATA);
}

void ProgressBar::setBackgroundSkin(std::shared_ptr<display::DisplayObject> skin)
{
    _background.set(*this, std::move(skin));
}

void ProgressBar::setFillSkin(std::shared_ptr<display::DisplayObject> skin)
{
    if (skin == _fill) return;
    if (_fill) removeChild(_fill.get(), true);
    _fill = std::move(skin);
    if (_fill) {
        // Read now because draw() overwrites the width.
        _fillWidth = _fill->width();
        addChild(_fill);
    }
    invalidate(INVALIDATION_SKIN);
}

void ProgressBar::setPadding(const Padding& padding)
{
    if (padding == _padding) return;
    _padding = padding;
    invalidate(INVALIDATION_STYLES);
}

void ProgressBar::draw()
{
    setSizeInternal(_background.naturalWidth(), _background.naturalHeight());
    const double w = actualWidth(), h = actualHeight();
    _background.fill(w, h);
    if (!_fill) return;
    const double range = _maximum - _minimum;
    const double ratio = range != 0 ? (_value - _minimum) / range : 0;
    const double inner = std::max(0.0, w - _padding.left - _padding.right);
    // With 180 inside the paddings and a fill preset of 20, half the range gives 20 + 160 * 0.5 =
    // 100.
    const double start = std::min(_fillWidth, inner);
    _fill->setPosition(_padding.left, _padding.top);
    _fill->setWidth(start + (inner - start) * ratio);
    _fill->setHeight(std::max(0.0, h - _padding.top - _padding.bottom));
    _fill->setVisible(ratio > 0 || start > 0);
}

} // namespace platform::ui
