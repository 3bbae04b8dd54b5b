/*
 * Keeps the requested size of a display object apart from its measured one and turns property
 * changes into deferred redraws. Size and state setters store a value and call invalidate(), which
 * collects flags and, on the stage, queues the control. validate() then builds the control if
 * needed and runs draw(), which settles the size through setSizeInternal(). Being added to the
 * stage applies styles first, then builds, then queues what was marked invalid before.
 */
#include "platform/ui/Control.h"

#include "platform/anim/Juggler.h"
#include "platform/ui/StyleProvider.h"
#include "platform/ui/ValidationQueue.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {

// NaN stands for "not set" and never equals itself, so a plain comparison would invalidate the
// control each time an unset size is unset again.
bool same(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

} // namespace

Control::Control() = default;
Control::~Control() = default;

double Control::width() const
{
    return _actualWidth * std::abs(scaleX());
}

double Control::height() const
{
    return _actualHeight * std::abs(scaleY());
}

// The width is given in the parent's scale but stored unscaled: at scaleX 0.5, setWidth(100)
// stores 200, and width() answers 100 once validation has taken it over. At scale 0 the value is
// stored undivided.
void Control::setWidth(double width)
{
    const double s = std::abs(scaleX());
    const double w = s > 0 && !std::isnan(width) ? width / s : width;
    if (same(w, _explicitWidth)) return;
    _explicitWidth = w;
    invalidate(INVALIDATION_SIZE);
}

void Control::setHeight(double height)
{
    const double s = std::abs(scaleY());
    const double h = s > 0 && !std::isnan(height) ? height / s : height;
    if (same(h, _explicitHeight)) return;
    _explicitHeight = h;
    invalidate(INVALIDATION_SIZE);
}

void Control::setSize(double width, double height)
{
    setWidth(width);
    setHeight(height);
}

void Control::setMinWidth(double value)
{
    if (value == _minWidth) return;
    _minWidth = value;
    invalidate(INVALIDATION_SIZE);
}

void Control::setMinHeight(double value)
{
    if (value == _minHeight) return;
    _minHeight = value;
    invalidate(INVALIDATION_SIZE);
}

void Control::setMaxWidth(double value)
{
    if (value == _maxWidth) return;
    _maxWidth = value;
    invalidate(INVALIDATION_SIZE);
}

void Control::setMaxHeight(double value)
{
    if (value == _maxHeight) return;
    _maxHeight = value;
    invalidate(INVALIDATION_SIZE);
}

// Marks nothing invalid, because only hit testing reads this value, at the moment of the touch.
void Control::setMinTouchWidth(double value)
{
    _minTouchWidth = value;
}

void Control::setMinTouchHeight(double value)
{
    _minTouchHeight = value;
}

void Control::setEnabled(bool enabled)
{
    if (enabled == _enabled) return;
    _enabled = enabled;
    invalidate(INVALIDATION_STATE);
}

void Control::setStyleName(const std::string& name)
{
    _styleNames.clear();
    if (!name.empty()) _styleNames.push_back(name);
}

void Control::addStyleName(const std::string& name)
{
    if (!name.empty() && !hasStyleName(name)) _styleNames.push_back(name);
}

void Control::removeStyleName(const std::string& name)
{
    _styleNames.erase(std::remove(_styleNames.begin(), _styleNames.end(), name), _styleNames.end());
}

bool Control::hasStyleName(const std::string& name) const
{
    return std::find(_styleNames.begin(), _styleNames.end(), name) != _styleNames.end();
}

// Flags raised while draw() runs are set aside, so the flags draw() is testing stay stable;
// validate() brings them forward afterwards. Off the stage the flags are only recorded, and
// onAddedToStage() queues the control later.
void Control::invalidate(unsigned flags)
{
    if (isDisposed()) return;
    if (_validating) {
        _delayedInvalid |= flags;
        return;
    }
    _invalid |= flags;
    if (stage()) ValidationQueue::instance().add(*this);
}

void Control::initializeNow()
{
    if (_initialized || _initializing) return;
    _initializing = true;
    initialize();
    _initializing = false;
    _initialized = true;
}

void Control::validate()
{
    // The check on _validating makes a call from within draw() return at once instead of
    // recursing.
    if (isDisposed() || _validating) return;
    auto pin = lifeline().pin();
    if (!_initialized) {
        if (_initializing) return;
        initializeNow();
        if (isDisposed()) return;
    }
    if (!_invalid) return;
    _validating = true;
    // The destructor swaps in the delayed flags even when draw() throws, so the control can't stay
    // locked in the validating state.
    struct Done {
        Control& c;
        ~Done()
        {
            c._validating = false;
            c._invalid = c._delayedInvalid;
            c._delayedInvalid = 0;
        }
    };
    {
        Done done{*this};
        draw();
    }
    // Changes made during draw() need another pass, which is queued rather than looped here.
    if (_invalid && stage()) ValidationQueue::instance().add(*this);
}

double Control::resolveWidth(double measured) const
{
    if (!std::isnan(_explicitWidth)) return _explicitWidth;
    // The inner max keeps the clamp range valid when the bounds cross, and the minimum wins:
    // measured 80 with minimum 50 and maximum 30 gives 50.
    return std::clamp(measured, _minWidth, std::max(_minWidth, _maxWidth));
}

double Control::resolveHeight(double measured) const
{
    if (!std::isnan(_explicitHeight)) return _explicitHeight;
    return std::clamp(measured, _minHeight, std::max(_minHeight, _maxHeight));
}

// Both sizes are stored before the parent and the listeners are told, so they read the new values.
// An unchanged size returns early, which also stops layouts from triggering each other endlessly.
bool Control::setSizeInternal(double measuredWidth, double measuredHeight)
{
    double w = resolveWidth(std::isnan(measuredWidth) ? 0 : measuredWidth);
    double h = resolveHeight(std::isnan(measuredHeight) ? 0 : measuredHeight);
    if (std::isnan(w)) w = 0;
    if (std::isnan(h)) h = 0;
    if (w == _actualWidth && h == _actualHeight) return false;
    _actualWidth = w;
    _actualHeight = h;
    requestRedraw();
    if (auto* p = dynamic_cast<Control*>(parent())) p->childResized(*this);
    dispatchEventWith(EVENT_RESIZE);
    return true;
}

// The extra size is split evenly over both sides: 20 wide with a minimum of 44 gives x = -12 and
// width 44.
QRectF Control::touchArea() const
{
    const double w = std::max(_actualWidth, _minTouchWidth);
    const double h = std::max(_actualHeight, _minTouchHeight);
    return QRectF((_actualWidth - w) / 2, (_actualHeight - h) / 2, w, h);
}

QRectF Control::localBounds() const
{
    return QRectF(0, 0, _actualWidth, _actualHeight);
}

QRectF Control::mappedBounds(const QTransform& toTarget) const
{
    return toTarget.mapRect(localBounds());
}

display::DisplayObject* Control::hitTest(const QPointF& p)
{
    if (!visible() || !touchable() || isDisposed()) return nullptr;
    if (DisplayObject* hit = Sprite::hitTest(p)) return hit;
    if ((_minTouchWidth > 0 || _minTouchHeight > 0) && touchArea().contains(p)) return this;
    return nullptr;
}

void Control::onAddedToStage()
{
    auto pin = lifeline().pin();
    if (!_styled) {
        // Set before the styles run, so a style that causes this method to be entered again
        // doesn't apply them twice.
        _styled = true;
        StyleProvider::global().applyStyles(*this);
        if (isDisposed()) return;
    }
    if (!_initialized) initializeNow();
    if (_invalid && !_validating) ValidationQueue::instance().add(*this);
}

void Control::onRemovedFromStage() {}

void Control::disposeAnimations()
{
    anim::Juggler::main().removeTweens(this);
}

void Control::dispose()
{
    if (isDisposed()) return;
    _subscriptions.clear();
    Sprite::dispose();
}

} // namespace platform::ui
