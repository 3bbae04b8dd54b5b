/*
 * Turns touches into presses and triggers, and draws a skin, an icon and a label chosen by the
 * button's current state. The appearance setters store a value and mark the control invalid;
 * draw() later picks the parts, measures them, sets the size and places them, in that order,
 * because each step uses the results of the one before. A press lives in _touchId and
 * _claimListener until cancelPress() clears both. Skins and icons wait in slots per state, and
 * just the current ones are attached as children.
 */
#include "platform/ui/Button.h"

#include "platform/display/Stage.h"
#include "platform/display/TouchProcessor.h"
#include "platform/ui/Defaults.h"
#include "platform/ui/TouchClaims.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

using display::DisplayObject;
using display::Touch;
using display::TouchEventData;

namespace {

// The default covers Center and Justify. An item wider than the area sticks out equally on both
// sides: x 10, width 100 and item 120 give 10 + (100 - 120) / 2 = 0.
double alignX(HorizontalAlign a, double x, double w, double item)
{
    switch (a) {
    case HorizontalAlign::Left: return x;
    case HorizontalAlign::Right: return x + w - item;
    default: return x + (w - item) / 2;
    }
}

double alignY(VerticalAlign a, double y, double h, double item)
{
    switch (a) {
    case VerticalAlign::Top: return y;
    case VerticalAlign::Bottom: return y + h - item;
    default: return y + (h - item) / 2;
    }
}

QSizeF sizeOf(DisplayObject* o)
{
    if (!o) return {0, 0};
    // A control is validated first, or its size could still be the one from before its last
    // change.
    if (auto* c = dynamic_cast<Control*>(o)) c->validate();
    return {o->width(), o->height()};
}

} // namespace

Button::Button()
{
    addEventListener(display::TouchProcessor::EVENT_TOUCH, makeListener([this](Event& e) { handleTouch(e); }));
}

Button::~Button() = default;

void Button::setLabel(std::string label)
{
    if (label == _label) return;
    _label = std::move(label);
    invalidate(INVALIDATION_DATA);
}

// Takes the natural size once, here, because draw() later stretches the object and its width would
// then report the stretched size. The object must not be null; setSlot() sees to that.
Button::Skin Button::makeSkin(std::shared_ptr<DisplayObject> object)
{
    Skin s;
    if (auto* c = dynamic_cast<Control*>(object.get())) c->validate();
    s.naturalWidth = object->width();
    s.naturalHeight = object->height();
    s.object = std::move(object);
    return s;
}

void Button::setSlot(std::optional<Skin>& slot, std::shared_ptr<DisplayObject> object)
{
    if (slot && slot->object == object) return;
    if (object) slot = makeSkin(std::move(object));
    else slot.reset();
    invalidate(INVALIDATION_SKIN);
}

void Button::setDefaultSkin(std::shared_ptr<DisplayObject> skin)
{
    setSlot(_skins.defaultSlot(), std::move(skin));
}

void Button::setDefaultSelectedSkin(std::shared_ptr<DisplayObject> skin)
{
    setSlot(_skins.defaultSelectedSlot(), std::move(skin));
}

void Button::setSkin(ButtonState state, std::shared_ptr<DisplayObject> skin)
{
    setSlot(_skins.slot(state), std::move(skin));
}

DisplayObject* Button::objectFor(const StateValues<Skin>& values, ButtonState state)
{
    const Skin* s = values.resolve(state);
    return s ? s->object.get() : nullptr;
}

DisplayObject* Button::skinFor(ButtonState state) const
{
    return objectFor(_skins, state);
}

void Button::setDefaultIcon(std::shared_ptr<DisplayObject> icon)
{
    setSlot(_icons.defaultSlot(), std::move(icon));
}

void Button::setDefaultSelectedIcon(std::shared_ptr<DisplayObject> icon)
{
    setSlot(_icons.defaultSelectedSlot(), std::move(icon));
}

void Button::setIcon(ButtonState state, std::shared_ptr<DisplayObject> icon)
{
    setSlot(_icons.slot(state), std::move(icon));
}

DisplayObject* Button::iconFor(ButtonState state) const
{
    return objectFor(_icons, state);
}

TextRendererProperties& Button::editLabelProperties(std::optional<TextRendererProperties>& slot)
{
    // The caller edits through the returned reference afterwards, so the redraw is requested up
    // front. Later edits through a kept reference request none.
    invalidate(INVALIDATION_STYLES);
    if (!slot) slot.emplace();
    return *slot;
}

TextRendererProperties& Button::defaultLabelProperties()
{
    return editLabelProperties(_labelProperties.defaultSlot());
}

TextRendererProperties& Button::defaultSelectedLabelProperties()
{
    return editLabelProperties(_labelProperties.defaultSelectedSlot());
}

TextRendererProperties& Button::labelProperties(ButtonState state)
{
    return editLabelProperties(_labelProperties.slot(state));
}

void Button::setIconPosition(IconPosition position)
{
    if (position == _iconPosition) return;
    _iconPosition = position;
    invalidate(INVALIDATION_STYLES);
}

void Button::setGap(double gap)
{
    if (gap == _gap) return;
    _gap = gap;
    invalidate(INVALIDATION_STYLES);
}

void Button::setPadding(const Padding& padding)
{
    if (padding == _padding) return;
    _padding = padding;
    invalidate(INVALIDATION_STYLES);
}

void Button::setPaddingSide(double Padding::*side, double v)
{
    Padding p = _padding;
    p.*side = v;
    setPadding(p);
}

void Button::setPaddingTop(double v)
{
    setPaddingSide(&Padding::top, v);
}

void Button::setPaddingRight(double v)
{
    setPaddingSide(&Padding::right, v);
}

void Button::setPaddingBottom(double v)
{
    setPaddingSide(&Padding::bottom, v);
}

void Button::setPaddingLeft(double v)
{
    setPaddingSide(&Padding::left, v);
}

void Button::setHorizontalAlign(HorizontalAlign align)
{
    if (align == _horizontalAlign) return;
    _horizontalAlign = align;
    invalidate(INVALIDATION_STYLES);
}

void Button::setVerticalAlign(VerticalAlign align)
{
    if (align == _verticalAlign) return;
    _verticalAlign = align;
    invalidate(INVALIDATION_STYLES);
}

void Button::setSelected(bool selected)
{
    if (selected == _selected) return;
    _selected = selected;
    invalidate(INVALIDATION_SELECTED);
    dispatchEventWith(EVENT_CHANGE);
}

ButtonState Button::currentState() const
{
    // Disabled outranks pressed, and each of the three has a selected twin: a selected, enabled
    // button that is held gives SelectedDown.
    if (!isEnabled()) return _selected ? ButtonState::SelectedDisabled : ButtonState::Disabled;
    if (_down) return _selected ? ButtonState::SelectedDown : ButtonState::Down;
    return _selected ? ButtonState::SelectedUp : ButtonState::Up;
}

void Button::setEnabled(bool enabled)
{
    // A running press ends first, so its touch cannot trigger the button if it is enabled again
    // before that touch ends.
    if (!enabled) cancelPress();
    Control::setEnabled(enabled);
}

void Button::trigger()
{
    if (!isEnabled() || isDisposed()) return;
    auto pin = lifeline().pin();
    handleTap();
}

void Button::handleTap()
{
    dispatchEventWith(EVENT_TRIGGERED);
}

void Button::setDown(bool down)
{
    if (down == _down) return;
    _down = down;
    invalidate(INVALIDATION_STATE);
}

void Button::cancelPress()
{
    // The listener sits on the stage's TouchClaims, so it can be taken off only while there is a
    // stage. With no press running, the whole call changes nothing.
    if (_claimListener && stage()) TouchClaims::of(*stage()).removeEventListener(TouchClaims::EVENT_CLAIM, _claimListener);
    _claimListener.reset();
    _touchId = -1;
    setDown(false);
}

// Follows one touch from Began to Ended. A negative _touchId means none is followed; while touch 3
// is followed, events of touch 4 are ignored. Moving off the button only shows it as released, and
// moving back presses it again; the trigger depends on where the touch ends.
void Button::handleTouch(Event& event)
{
    const auto* data = event.dataAs<TouchEventData>();
    if (!data) return;
    // The code below uses stage() without asking again, so a button off the stage has to leave
    // here.
    if (!isEnabled() || !stage()) {
        cancelPress();
        return;
    }
    const Touch& changed = data->changed();
    if (_touchId < 0) {
        if (changed.phase() != Touch::Phase::Began || !changed.isTouching(*this)) return;
        _touchId = changed.id();
        setDown(true);
        // A scroll container that takes the touch over makes the button let go.
        auto& claims = TouchClaims::of(*stage());
        _claimListener = makeListener(guarded(*this, [this](Event& e) {
            const int* id = e.dataAs<int>();
            if (id && *id == _touchId && stage() && TouchClaims::of(*stage()).isClaimedByOther(*id, *this))
                cancelPress();
        }));
        claims.addEventListener(TouchClaims::EVENT_CLAIM, _claimListener);
        return;
    }
    if (changed.id() != _touchId) return;
    if (TouchClaims::of(*stage()).isClaimedByOther(_touchId, *this)) {
        cancelPress();
        return;
    }
    const bool inside = touchArea().contains(changed.location(*this));
    if (changed.phase() == Touch::Phase::Moved) {
        setDown(inside);
    } else if (changed.phase() == Touch::Phase::Ended) {
        // The press is cleared before handleTap(), so listeners find the button released. A touch
        // that ends outside or is cancelled gets this far but triggers nothing.
        cancelPress();
        if (inside && !changed.cancelled()) {
            auto pin = lifeline().pin();
            handleTap();
        }
    }
}

void Button::initialize()
{
    _labelRenderer = Defaults::makeTextRenderer();
    // Skin and icon are inserted at the bottom of the child list, which keeps the label above
    // them.
    addChild(_labelRenderer);
}

void Button::refreshSkin()
{
    const Skin* s = _skins.resolve(currentState());
    std::shared_ptr<DisplayObject> next = s ? s->object : nullptr;
    _skinNaturalWidth = s ? s->naturalWidth : 0;
    _skinNaturalHeight = s ? s->naturalHeight : 0;
    if (next == _currentSkin) return;
    // The parent is checked because another container may have taken the skin since it was shown.
    if (_currentSkin && _currentSkin->parent() == this) removeChild(_currentSkin.get());
    _currentSkin = std::move(next);
    if (_currentSkin) addChildAt(_currentSkin, 0);
}

void Button::refreshIcon()
{
    const Skin* s = _icons.resolve(currentState());
    std::shared_ptr<DisplayObject> next = s ? s->object : nullptr;
    if (next == _currentIcon) return;
    if (_currentIcon && _currentIcon->parent() == this) removeChild(_currentIcon.get());
    _currentIcon = std::move(next);
    if (_currentIcon) {
        // Directly above the skin: index 1 with a skin at 0, otherwise index 0. This needs
        // refreshSkin() to have run first.
        int index = _currentSkin && _currentSkin->parent() == this ? getChildIndex(_currentSkin.get()) + 1 : 0;
        addChildAt(_currentIcon, index);
    }
}

void Button::prepareLabel(double maxLabelWidth)
{
    auto& r = *_labelRenderer;
    static const TextRendererProperties plain;
    const TextRendererProperties* p = _labelProperties.resolve(currentState());
    if (!p) p = &plain;
    r.setFormat(p->textFormat);
    r.setWordWrap(p->wordWrap);
    r.setText(_label);
    r.setVisible(!_label.empty());
    // The text is measured without a box first and gets one only when it wraps and is too wide:
    // with room for 100, a text of 140 gets a box of 100 and one of 80 stays automatic. Negative
    // room becomes 0.
    r.setBoxWidth(display::TextField::AUTO);
    if (p->wordWrap && std::isfinite(maxLabelWidth) && r.textWidth() > maxLabelWidth)
        r.setBoxWidth(std::max(0.0, maxLabelWidth));
}

double Button::labelWidth() const
{
    if (_label.empty()) return 0;
    const auto& r = *_labelRenderer;
    // A NaN box width means automatic. A label with a box counts as wide as the box, even if its
    // lines are shorter.
    return std::isnan(r.boxWidth()) ? r.textWidth() : r.boxWidth();
}

double Button::labelHeight() const
{
    return _label.empty() ? 0 : _labelRenderer->textHeight();
}

double Button::labelRoomIn(double contentWidth) const
{
    // An icon on top takes no width from the label. Beside it, a content width of 200 less an icon
    // of 24 and a gap of 6 leaves 170; an infinite gap counts as 0.
    if (!_currentIcon || _iconPosition == IconPosition::Top) return contentWidth;
    const double g = std::isinf(_gap) ? 0 : _gap;
    return contentWidth - _currentIcon->width() - g;
}

QSizeF Button::measureContent(double maxContentWidth)
{
    // Validates the icon before labelRoomIn() reads its width. An icon of 24 x 24, a gap of 6 and
    // a label of 100 x 20 measure 130 x 24 side by side and 100 x 50 with the icon on top.
    const QSizeF icon = sizeOf(_currentIcon.get());
    prepareLabel(labelRoomIn(maxContentWidth));
    const double lw = labelWidth();
    const double lh = labelHeight();
    if (!_currentIcon) return {lw, lh};
    if (_label.empty()) return icon;
    const double g = std::isinf(_gap) ? 0 : _gap;
    if (_iconPosition == IconPosition::Top) return {std::max(icon.width(), lw), icon.height() + g + lh};
    return {icon.width() + g + lw, std::max(icon.height(), lh)};
}

void Button::layoutContent(const QRectF& inner)
{
    const QSizeF icon = sizeOf(_currentIcon.get());
    const double lw = labelWidth();
    const double lh = labelHeight();
    const bool hasIcon = _currentIcon != nullptr;
    const bool hasLabel = !_label.empty();
    auto place = [](DisplayObject& o, double x, double y) { o.setPosition(std::round(x), std::round(y)); };

    if (!hasIcon) {
        if (hasLabel) place(*_labelRenderer, alignX(_horizontalAlign, inner.x(), inner.width(), lw),
                            alignY(_verticalAlign, inner.y(), inner.height(), lh));
        return;
    }
    if (!hasLabel) {
        place(*_currentIcon, alignX(_horizontalAlign, inner.x(), inner.width(), icon.width()),
              alignY(_verticalAlign, inner.y(), inner.height(), icon.height()));
        return;
    }
    if (_iconPosition == IconPosition::Top) {
        double iconY, labelY;
        // An infinite gap pushes icon and label to opposite edges, and _verticalAlign then has no
        // effect.
        if (std::isinf(_gap)) {
            iconY = inner.y();
            labelY = inner.bottom() - lh;
        } else {
            iconY = alignY(_verticalAlign, inner.y(), inner.height(), icon.height() + _gap + lh);
            labelY = iconY + icon.height() + _gap;
        }
        place(*_currentIcon, alignX(_horizontalAlign, inner.x(), inner.width(), icon.width()), iconY);
        place(*_labelRenderer, alignX(_horizontalAlign, inner.x(), inner.width(), lw), labelY);
        return;
    }
    const bool iconLeft = _iconPosition == IconPosition::Left;
    double iconX, labelX;
    if (std::isinf(_gap)) {
        iconX = iconLeft ? inner.x() : inner.right() - icon.width();
        labelX = iconLeft ? inner.right() - lw : inner.x();
    } else {
        // Icon and label are aligned as one block. With inner x 10 and width 200, an icon of 24, a
        // gap of 6 and a label of 100 make 130, centred at x0 = 45. A left icon sits at 45 and its
        // label at 75; with a right icon the label sits at 45 and the icon at 151.
        const double x0 = alignX(_horizontalAlign, inner.x(), inner.width(), icon.width() + _gap + lw);
        iconX = iconLeft ? x0 : x0 + lw + _gap;
        labelX = iconLeft ? x0 + icon.width() + _gap : x0;
    }
    place(*_currentIcon, iconX, alignY(_verticalAlign, inner.y(), inner.height(), icon.height()));
    place(*_labelRenderer, labelX, alignY(_verticalAlign, inner.y(), inner.height(), lh));
}

void Button::draw()
{
    refreshSkin();
    refreshIcon();
    // A NaN explicit width means none was set, and maxWidth() then limits the label.
    const double limit = !std::isnan(explicitWidth()) ? explicitWidth() : maxWidth();
    const double maxContent = limit - _padding.left - _padding.right;
    const QSizeF content = measureContent(maxContent);
    // Content of 130 with paddings of 10 on both sides needs 150, but a skin with a natural width
    // of 180 makes it 180.
    const double w = std::max(content.width() + _padding.left + _padding.right, _skinNaturalWidth);
    const double h = std::max(content.height() + _padding.top + _padding.bottom, _skinNaturalHeight);
    setSizeInternal(w, h);
    const double aw = actualWidth();
    const double ah = actualHeight();
    if (_currentSkin) {
        _currentSkin->setPosition(0, 0);
        if (auto* c = dynamic_cast<Control*>(_currentSkin.get())) {
            c->setSize(aw, ah);
            c->validate();
        } else {
            _currentSkin->setWidth(aw);
            _currentSkin->setHeight(ah);
        }
    }
    layoutContent(QRectF(_padding.left, _padding.top, aw - _padding.left - _padding.right,
                         ah - _padding.top - _padding.bottom));
}

DisplayObject* Button::hitTest(const QPointF& p)
{
    if (!visible() || !touchable() || isDisposed()) return nullptr;
    if (DisplayObject* hit = Sprite::hitTest(p)) {
        // A touch is followed by the object it began on. The skin and the
        // icon are swapped when the button is pressed, so a touch that began
        // on one of them would lose its way to the button when it ends: the
        // button's own parts answer for the button itself.
        DisplayObject* part = hit;
        while (part && part->parent() != this) part = part->parent();
        if (part && (part == _currentSkin.get() || part == _currentIcon.get() || part == _labelRenderer.get()))
            return this;
        return hit;
    }
    // A point over no child still counts inside touchArea(), the same area handleTouch() tests
    // when a touch moves or ends.
    return touchArea().contains(p) ? this : nullptr;
}

void Button::dispose()
{
    if (isDisposed()) return;
    cancelPress();
    // Skins and icons of the other states are not attached as children, so they are gathered here
    // and disposed by hand. An object used in two slots is collected twice, so its dispose() must
    // accept a second call.
    std::vector<std::shared_ptr<DisplayObject>> held;
    auto collect = [&](const Skin& s) { held.push_back(s.object); };
    _skins.forEach(collect);
    _icons.forEach(collect);
    _currentSkin.reset();
    _currentIcon.reset();
    _labelRenderer.reset();
    Control::dispose();
    for (auto& o : held) o->dispose();
}

} // namespace platform::ui
