/*
 * Turns touches on the thumb into a value, and the value back into a thumb position. Changes to
 * the range, step or value go through normalize() and mark the control for redraw; draw() then
 * places thumb and tracks from _value, or from _dragValue during a drag. A drag lasts from
 * onTouch() storing a touch id until endDrag() drops it, and _touchId alone tells that one is
 * running. Listeners run in the middle of this, so state is set before an event goes out.
 */
#include "platform/ui/Slider.h"

#include "platform/display/TouchProcessor.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

using display::Touch;
using display::TouchEventData;

Slider::Slider()
{
    addEventListener(display::TouchProcessor::EVENT_TOUCH, makeListener([this](Event& e) { onTouch(e); }));
}

// The two ends may come in either order. Steps count from _minimum and the clamp comes last: with
// 0 to 10 and step 4, 10 rounds to 12 and ends at 10. NaN becomes the lower end, as clamp would
// let it through.
double Slider::normalize(double v) const
{
    const double lo = std::min(_minimum, _maximum), hi = std::max(_minimum, _maximum);
    if (std::isnan(v)) v = lo;
    if (_step > 0) v = _minimum + std::round((v - _minimum) / _step) * _step;
    return std::clamp(v, lo, hi);
}

void Slider::setMinimum(double v)
{
    if (v == _minimum) return;
    _minimum = v;
    invalidate(INVALIDATION_DATA);
    // The old value may now lie outside the range or off the step, so this can dispatch a change.
    setValue(_value);
}

void Slider::setMaximum(double v)
{
    if (v == _maximum) return;
    _maximum = v;
    invalidate(INVALIDATION_DATA);
    setValue(_value);
}

void Slider::setStep(double v)
{
    _step = v;
    setValue(_value);
}

void Slider::setValue(double v)
{
    v = normalize(v);
    if (v == _value) return;
    _value = v;
    invalidate(INVALIDATION_DATA);
    auto pin = lifeline().pin();
    dispatchEventWith(EVENT_CHANGE);
}

void Slider::setMinimumPadding(double v)
{
    _minimumPadding = v;
    invalidate(INVALIDATION_STYLES);
}

void Slider::setMaximumPadding(double v)
{
    _maximumPadding = v;
    invalidate(INVALIDATION_STYLES);
}

void Slider::setSkin(std::shared_ptr<display::DisplayObject>& slot, std::shared_ptr<display::DisplayObject> skin,
                     int index)
{
    if (skin == slot) return;
    if (slot) removeChild(slot.get(), true);
    slot = std::move(skin);
    // setThumbSkin() counts the children before the old thumb goes: with 3 children it passes 3,
    // the removal leaves 2, and min() brings the index back to 2.
    if (slot) addChildAt(slot, std::min(index, numChildren()));
    invalidate(INVALIDATION_SKIN);
}

void Slider::setMinimumTrackSkin(std::shared_ptr<display::DisplayObject> skin)
{
    if (skin) {
        skin->setTouchable(false);
        // Measured before placeThumb() stretches the skin, since draw() needs the natural size.
        _trackNaturalHeight = skin->height();
        _minTrackNaturalWidth = skin->width();
    }
    setSkin(_minTrack, std::move(skin), 0);
}

void Slider::setMaximumTrackSkin(std::shared_ptr<display::DisplayObject> skin)
{
    if (skin) skin->setTouchable(false);
    setSkin(_maxTrack, std::move(skin), _minTrack ? 1 : 0);
}

void Slider::setThumbSkin(std::shared_ptr<display::DisplayObject> skin)
{
    setSkin(_thumb, std::move(skin), numChildren());
}

double Slider::travel() const
{
    const double thumbW = _thumb ? _thumb->width() : 0;
    // Width 200 and a thumb of 20 leave 180; paddings of -10 each make it 200. The floor of 0
    // keeps the bounds of the clamp in onTouch() in order.
    return std::max(0.0, actualWidth() - thumbW - _minimumPadding - _maximumPadding);
}

void Slider::placeThumb(double thumbX)
{
    const double thumbW = _thumb ? _thumb->width() : 0;
    const double thumbH = _thumb ? _thumb->height() : 0;
    const double h = actualHeight();
    if (_thumb) _thumb->setPosition(std::round(thumbX), std::round((h - thumbH) / 2));
    const double centre = thumbX + thumbW / 2;
    if (_minTrack) {
        _minTrack->setPosition(0, 0);
        _minTrack->setWidth(std::max(0.0, centre));
        _minTrack->setHeight(h);
    }
    if (_maxTrack) {
        _maxTrack->setPosition(std::max(0.0, centre), 0);
        _maxTrack->setWidth(std::max(0.0, actualWidth() - centre));
        _maxTrack->setHeight(h);
    }
}

void Slider::draw()
{
    const double thumbW = _thumb ? _thumb->width() : 0;
    const double thumbH = _thumb ? _thumb->height() : 0;
    setSizeInternal(std::max(_minTrackNaturalWidth, thumbW), std::max(_trackNaturalHeight, thumbH));
    const double shown = isDragging() ? _dragValue : _value;
    const double range = _maximum - _minimum;
    // Holds for reversed ends too: from 10 to 0, a value of 8 gives -2 / -10 = 0.2.
    const double ratio = range != 0 ? (shown - _minimum) / range : 0;
    placeThumb(_minimumPadding + travel() * ratio);
}

void Slider::onTouch(Event& event)
{
    const auto* data = event.dataAs<TouchEventData>();
    if (!data) return;
    const Touch& t = data->changed();
    if (!isEnabled()) return;
    auto pin = lifeline().pin();
    if (_touchId < 0) {
        if (t.phase() != Touch::Phase::Began || !_thumb || !t.isTouching(*_thumb)) return;
        // Pending layout is done first, so that the grab offset is taken from the thumb's current
        // place.
        validate();
        _touchId = t.id();
        _grabOffset = t.location(*this).x() - _thumb->x();
        _dragValue = _value;
        dispatchEventWith(EVENT_BEGIN_INTERACTION);
        return;
    }
    if (t.id() != _touchId) return;
    const double range = _maximum - _minimum;
    const double span = travel();
    const double thumbX = std::clamp(t.location(*this).x() - _grabOffset, _minimumPadding, _minimumPadding + span);
    const double v = normalize(_minimum + (span > 0 ? (thumbX - _minimumPadding) / span : 0) * range);
    if (t.phase() == Touch::Phase::Moved) {
        _dragValue = v;
        if (_liveDragging) setValue(v);
        // A change listener may have ended the drag or disposed the slider. The thumb goes where
        // the finger is, not to the stepped value.
        if (_touchId >= 0 && !isDisposed()) placeThumb(thumbX);
        return;
    }
    if (t.phase() == Touch::Phase::Ended) {
        _dragValue = v;
        endDrag(true);
    }
}

void Slider::endDrag(bool commit)
{
    if (_touchId < 0) return;
    // Cleared before any event, so a listener that disables the slider cannot end the same drag
    // twice.
    _touchId = -1;
    auto pin = lifeline().pin();
    if (commit) setValue(_dragValue);
    // Needed even if the value stayed the same: the thumb must return from the finger's place to
    // the value's.
    invalidate(INVALIDATION_DATA);
    if (!isDisposed()) dispatchEventWith(EVENT_END_INTERACTION);
}

void Slider::setEnabled(bool enabled)
{
    // onTouch() ignores touches while disabled, so a drag left open would not see its release.
    if (!enabled) endDrag(false);
    Control::setEnabled(enabled);
}

} // namespace platform::ui
