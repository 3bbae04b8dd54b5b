/*
 * Keeps one scroll position per axis and moves a viewport under a padded visible area to match;
 * drags, tweens and setters all write through setScrollValue. draw measures the content first, and
 * the visible size and largest positions it finds are what clamping, paging and the bars work
 * from. A touch passes through onTouch, startDrag and finishDrag, which settles each dragged axis
 * with animate; the last tween to end leads through axisAnimationDone to completeScroll.
 * _pendingComplete marks a scroll whose completion event is still owed. Listeners run in the
 * middle of these steps, so state read after a dispatch may have changed.
 */
#include "platform/ui/Scroller.h"

#include "platform/anim/Juggler.h"
#include "platform/anim/Tween.h"
#include "platform/core/Scheduler.h"
#include "platform/display/Stage.h"
#include "platform/display/TouchProcessor.h"
#include "platform/ui/Defaults.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/TouchClaims.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

using display::Touch;
using display::TouchEventData;

namespace {

// Throws slow down by this factor every millisecond.
constexpr double DECELERATION_RATE = 0.998;
// Only the last part of a drag counts for the speed of the release.
constexpr double VELOCITY_WINDOW_MS = 100;
constexpr double BAR_FADE_SECONDS = 0.2;

// Used as milliseconds. Without a scheduler each sample gets time 0, so finishDrag finds no
// elapsed time and throws nothing.
double now()
{
    return Scheduler::hasCurrent() ? Scheduler::current().now() : 0.0;
}

} // namespace

// The scroller calls layoutContent from its own draw, so invalidating the viewport alone would
// leave the scroll range and the bars unmeasured.
void ViewPort::childResized(Control&)
{
    invalidate(INVALIDATION_LAYOUT);
    if (auto* owner = dynamic_cast<Control*>(parent())) owner->invalidate(INVALIDATION_LAYOUT);
}

Scroller::Scroller(std::shared_ptr<ViewPort> viewPort) : _viewPort(std::move(viewPort))
{
    // Added first: the background goes in below it at index 0, and the bars are appended above it.
    DisplayObjectContainer::addChild(_viewPort);
    addEventListener(display::TouchProcessor::EVENT_TOUCH, makeListener([this](Event& e) { onTouch(e); }));
}

Scroller::~Scroller() = default;

void Scroller::setHorizontalScrollPolicy(ScrollPolicy policy)
{
    if (policy == _hPolicy) return;
    _hPolicy = policy;
    invalidate(INVALIDATION_SCROLL);
}

void Scroller::setVerticalScrollPolicy(ScrollPolicy policy)
{
    if (policy == _vPolicy) return;
    _vPolicy = policy;
    invalidate(INVALIDATION_SCROLL);
}

void Scroller::setClipContent(bool clip)
{
    if (clip == _clip) return;
    _clip = clip;
    invalidate(INVALIDATION_SCROLL);
}

void Scroller::setSnapScrollPositionsToPixels(bool snap)
{
    if (snap == _snapPixels) return;
    _snapPixels = snap;
    invalidate(INVALIDATION_SCROLL);
}

void Scroller::setPadding(const Padding& padding)
{
    if (padding == _padding) return;
    _padding = padding;
    invalidate(INVALIDATION_STYLES);
}

// The old skin is removed and disposed only while it is still a child here; one that has moved to
// another parent is left alone. Null takes the background away.
void Scroller::setBackgroundSkin(std::shared_ptr<display::DisplayObject> skin)
{
    if (skin == _background) return;
    if (_background && _background->parent() == this) DisplayObjectContainer::removeChild(_background.get(), true);
    _background = std::move(skin);
    if (_background) DisplayObjectContainer::addChildAt(_background, 0);
    invalidate(INVALIDATION_SKIN);
}

// Before initialization the factory is only stored, and initialize builds the bar. Later a new
// factory replaces the existing bar at once.
void Scroller::setHorizontalScrollBarFactory(ScrollBarFactory factory)
{
    _hBarFactory = std::move(factory);
    if (isInitialized()) makeHorizontalBar();
}

void Scroller::setVerticalScrollBarFactory(ScrollBarFactory factory)
{
    _vBarFactory = std::move(factory);
    if (isInitialized()) makeVerticalBar();
}

void Scroller::makeHorizontalBar()
{
    if (_hBar) DisplayObjectContainer::removeChild(_hBar.get(), true);
    // Both an empty factory and one that returns null leave the scroller without this bar, so code
    // that uses the bar tests the pointer.
    _hBar = _hBarFactory ? _hBarFactory() : nullptr;
    if (_hBar) {
        _hBar->setDirection(SimpleScrollBar::Direction::Horizontal);
        DisplayObjectContainer::addChild(_hBar);
    }
    invalidate(INVALIDATION_SKIN);
}

void Scroller::makeVerticalBar()
{
    if (_vBar) DisplayObjectContainer::removeChild(_vBar.get(), true);
    _vBar = _vBarFactory ? _vBarFactory() : nullptr;
    if (_vBar) {
        _vBar->setDirection(SimpleScrollBar::Direction::Vertical);
        DisplayObjectContainer::addChild(_vBar);
    }
    invalidate(INVALIDATION_SKIN);
}

void Scroller::setScrollBarDisplayMode(ScrollBarDisplayMode mode)
{
    if (mode == _barMode) return;
    _barMode = mode;
    invalidate(INVALIDATION_SKIN);
}

void Scroller::initialize()
{
    makeHorizontalBar();
    makeVerticalBar();
}

void Scroller::setEnabled(bool enabled)
{
    if (enabled == isEnabled()) return;
    Control::setEnabled(enabled);
    if (!enabled && _touchId >= 0) {
        // Read before endTouch, which clears _interacting.
        const bool dragged = _interacting;
        endTouch(true);
        // With no samples finishDrag sees zero speed: the content springs back or snaps to a page
        // but is not thrown on.
        _samples.clear();
        // The drag flags must still be set here, as finishDrag reads them to know which axes to
        // settle. It is skipped if a listener of the end event has already started an animation.
        if (dragged && !isAnimating()) finishDrag();
        _draggingH = _draggingV = false;
    }
}

double Scroller::dpi() const
{
    return Defaults::dpi();
}

double Scroller::pageSize(Axis axis) const
{
    return axis == Axis::H ? _visibleW : _visibleH;
}

// Rounds to the nearest page: position 160 with pages of 100 gives page 2. The clamp keeps the
// index valid while the content is pulled past an edge, and a page size of zero gives 0.
int Scroller::pageFor(Axis axis, double position) const
{
    const double page = pageSize(axis);
    if (!(page > 0)) return 0;
    const int count = axis == Axis::H ? horizontalPageCount() : verticalPageCount();
    return std::clamp(static_cast<int>(std::lround(position / page)), 0, std::max(0, count - 1));
}

int Scroller::horizontalPageCount() const
{
    if (!(_visibleW > 0)) return 1;
    // The last page may be a partial one: a range of 250 with pages of 100 gives ceil(2.5) + 1 = 4
    // pages. The small subtraction keeps a rounding error just above a whole number from adding a
    // page.
    return static_cast<int>(std::ceil(_maxH / _visibleW - 1e-9)) + 1;
}

int Scroller::verticalPageCount() const
{
    if (!(_visibleH > 0)) return 1;
    return static_cast<int>(std::ceil(_maxV / _visibleH - 1e-9)) + 1;
}

// The value is not clamped here; clampIdle brings it into range at the next draw if nothing is
// scrolling by then. During a scroll the page index is left to the code that ends it.
void Scroller::setHorizontalScrollPosition(double position)
{
    setScrollValue(Axis::H, position);
    if (!isScrolling()) _hPage = pageFor(Axis::H, _h);
}

void Scroller::setVerticalScrollPosition(double position)
{
    setScrollValue(Axis::V, position);
    if (!isScrolling()) _vPage = pageFor(Axis::V, _v);
}

// The one place where _h and _v change. NaN and unchanged values return early, so no event goes
// out for them. The event comes last, when the viewport and bars already match the new position.
void Scroller::setScrollValue(Axis axis, double value)
{
    if (std::isnan(value)) return;
    double& p = axis == Axis::H ? _h : _v;
    if (value == p) return;
    p = value;
    applyPositions();
    if (isScrolling()) showBars();
    dispatchEventWith(EVENT_SCROLL);
}

void Scroller::applyPositions()
{
    double x = _h, y = _v;
    // Only the drawn position is rounded; _h and _v keep their fractions, so slow drags and tweens
    // lose nothing.
    if (_snapPixels) {
        x = std::round(x);
        y = std::round(y);
    }
    // The viewport moves back by the scroll position while its clip rectangle moves forward by the
    // same amount, so the window stays put. With a left padding of 10 and x at 30, the viewport
    // sits at -20 and its clip starts at 30, which is 10 in the scroller.
    _viewPort->setPosition(_padding.left - x, _padding.top - y);
    const QRectF area(x, y, _visibleW, _visibleH);
    if (_clip) _viewPort->setClipRect(area);
    else _viewPort->setClipRect(std::nullopt);
    _viewPort->visibleAreaChanged(area);
    refreshBars();
}

void Scroller::refreshBars()
{
    const bool fixed = _barMode == ScrollBarDisplayMode::Fixed;
    if (_hBar) {
        _hBar->setWidth(actualWidth());
        _hBar->setValues(0, _maxH, _h, _visibleW);
        // Validated before its height is read, as the next line places the bar against the bottom
        // edge by that height.
        _hBar->validate();
        _hBar->setPosition(0, actualHeight() - _hBar->actualHeight());
        _hBar->setVisible(_maxH > 0 && _hPolicy != ScrollPolicy::Off);
        // A bar may still be transparent from Float mode, so Fixed mode sets it opaque again.
        if (fixed) _hBar->setAlpha(1);
    }
    if (_vBar) {
        _vBar->setHeight(actualHeight());
        _vBar->setValues(0, _maxV, _v, _visibleH);
        _vBar->validate();
        _vBar->setPosition(actualWidth() - _vBar->actualWidth(), 0);
        _vBar->setVisible(_maxV > 0 && _vPolicy != ScrollPolicy::Off);
        if (fixed) _vBar->setAlpha(1);
    }
}

void Scroller::showBars()
{
    if (_barMode != ScrollBarDisplayMode::Float) return;
    // A fade left running would go on lowering the alpha that is set below.
    if (_barFade) {
        anim::Juggler::main().remove(_barFade.get());
        _barFade.reset();
    }
    if (_hBar) _hBar->setAlpha(1);
    if (_vBar) _vBar->setAlpha(1);
}

void Scroller::hideBars()
{
    if (_barMode != ScrollBarDisplayMode::Float || (!_hBar && !_vBar) || !Scheduler::hasCurrent()) return;
    if (_barFade) anim::Juggler::main().remove(_barFade.get());
    // One tween drives both bars: it starts from the vertical bar's alpha, or the horizontal one's
    // if there is no vertical bar, and the setter writes to both.
    auto get = [this] { return _vBar ? _vBar->alpha() : (_hBar ? _hBar->alpha() : 0.0); };
    auto set = [this](double a) {
        if (_hBar) _hBar->setAlpha(a);
        if (_vBar) _vBar->setAlpha(a);
    };
    _barFade = anim::Tween::create(*this, get, set, BAR_FADE_SECONDS);
    // Clearing the pointer tells draw that no fade is running, so it may set the alpha of resting
    // bars itself.
    _barFade->to(0).onComplete([this] { _barFade.reset(); });
    anim::Juggler::main().add(_barFade);
}

// Content that fits can be dragged only with policy On and elastic edges, since all it can do is
// be pulled and spring back.
bool Scroller::canDrag(Axis axis) const
{
    const ScrollPolicy policy = axis == Axis::H ? _hPolicy : _vPolicy;
    const double max = axis == Axis::H ? _maxH : _maxV;
    if (policy == ScrollPolicy::Off) return false;
    if (max > 0) return true;
    return policy == ScrollPolicy::On && _elastic;
}

// Inside the range the position follows the finger fully, past an edge only by the elastic share.
// With a maximum of 100 and a share of 0.33, a raw 130 becomes 109.9 and a raw -30 becomes -9.9.
// Without elastic edges it stops at the edge.
double Scroller::elastic(double raw, double max) const
{
    if (raw < 0) return _elastic ? raw * _elasticity : 0;
    if (raw > max) return _elastic ? max + (raw - max) * _elasticity : max;
    return raw;
}

// The first axis to start opens the interaction: permission, claim and begin event. The second
// axis joins it without asking again. False means that no drag was started.
bool Scroller::startDrag(Axis axis, const QPointF& local)
{
    if (!_interacting) {
        ScrollInteraction info{_touchStart, _touchCurrent};
        if (_permission && !_permission(*this, info)) {
            _ignoreTouch = true;
            return false;
        }
        if (stage()) TouchClaims::of(*stage()).claim(_touchId, *this);
        _interacting = true;
        _pendingComplete = true;
        stopAnimations();
        showBars();
        dragStarted();
        // Kept because endTouch sets _touchId to -1, which is how a listener's stop shows after
        // the dispatch.
        const int id = _touchId;
        dispatchEventWith(EVENT_BEGIN_INTERACTION, false, info);
        // A listener may have stopped or disabled the scroller.
        if (_touchId != id || isDisposed()) return false;
    }
    if (axis == Axis::H) {
        _draggingH = true;
        // The anchor moves to the current point, so the distance spent on reaching the threshold
        // does not make the content jump. The start position is read after the begin event and so
        // includes any change a listener made.
        _anchor.setX(local.x());
        _startH = _h;
    } else {
        _draggingV = true;
        _anchor.setY(local.y());
        _startV = _v;
    }
    return true;
}

void Scroller::onTouch(Event& event)
{
    const auto* data = event.dataAs<TouchEventData>();
    if (!data || !stage()) return;
    const Touch& changed = data->changed();
    // Held for the whole call, as members are read again after listeners have run.
    auto pin = lifeline().pin();

    // A negative _touchId means that no touch is followed. Only a touch that begins on an enabled
    // scroller is taken up, and other fingers are ignored until it ends.
    if (_touchId < 0) {
        if (changed.phase() != Touch::Phase::Began || !changed.isTouching(*this) || !isEnabled()) return;
        _touchId = changed.id();
        _ignoreTouch = false;
        _interacting = false;
        _draggingH = _draggingV = false;
        _touchStart = _touchCurrent = changed.global();
        _anchor = changed.location(*this);
        _startH = _h;
        _startV = _v;
        _samples.clear();
        _samples.push_back({now(), _anchor});
        _stoppedAnimation = false;
        if (isAnimating()) {
            // A touch that stops a throw is no tap on what lies beneath; the
            // scroll settles when it lifts (or after the drag it starts).
            stopAnimations();
            _stoppedAnimation = true;
            TouchClaims::of(*stage()).claim(_touchId, *this);
        }
        return;
    }
    if (changed.id() != _touchId) return;
    _touchCurrent = changed.global();
    const QPointF local = changed.location(*this);

    if (changed.phase() == Touch::Phase::Moved) {
        if (_ignoreTouch) return;
        const double t = now();
        // Samples older than the window are dropped from the front, but at least two are kept,
        // because a speed needs two points.
        _samples.push_back({t, local});
        while (_samples.size() > 2 && _samples.front().time < t - VELOCITY_WINDOW_MS) _samples.pop_front();

        // Inches become pixels here: 0.04 at 200 dpi is a threshold of 8 pixels.
        const double threshold = _minDrag * dpi();
        // Starting a drag or setting a position dispatches events whose listeners may end this
        // touch. The id is therefore compared after each such step, before more drag state is
        // used.
        const int id = _touchId;
        if (!_draggingH && canDrag(Axis::H) && std::abs(local.x() - _anchor.x()) >= threshold)
            startDrag(Axis::H, local);
        if (_touchId != id || _ignoreTouch) return;
        if (!_draggingV && canDrag(Axis::V) && std::abs(local.y() - _anchor.y()) >= threshold)
            startDrag(Axis::V, local);
        if (_touchId != id || _ignoreTouch) return;
        // Counted from the anchor, not from the last move, so errors do not add up. With a start
        // of 50 and an anchor at 100, a finger at 80 gives 50 - (80 - 100) = 70.
        if (_draggingH) setScrollValue(Axis::H, elastic(_startH - (local.x() - _anchor.x()), _maxH));
        if (_touchId != id) return;
        if (_draggingV) setScrollValue(Axis::V, elastic(_startV - (local.y() - _anchor.y()), _maxV));
        return;
    }

    if (changed.phase() == Touch::Phase::Ended) {
        const bool dragged = _interacting && !_ignoreTouch;
        // The lift is a sample too: a finger that rests before lifting adds time without distance,
        // which lowers the release speed.
        if (dragged) _samples.push_back({now(), local});
        // The speed is worked out before the state goes.
        std::deque<Sample> samples = std::move(_samples);
        const bool hDragged = _draggingH, vDragged = _draggingV;
        const bool stopped = std::exchange(_stoppedAnimation, false);
        endTouch(dragged);
        if (isDisposed()) return;
        if (!dragged) {
            // A throw stopped by a touch that never dragged settles from where it stopped.
            if (stopped && !isAnimating()) {
                // No drag took place; the flags only tell finishDrag which axes to settle.
                _draggingH = _hPolicy != ScrollPolicy::Off;
                _draggingV = _vPolicy != ScrollPolicy::Off;
                finishDrag();
            }
            return;
        }
        _samples = std::move(samples);
        _draggingH = hDragged;
        _draggingV = vDragged;
        finishDrag();
    }
}

// The touch state is cleared before the event, so a listener finds the touch already released. The
// end event goes out only if a drag had begun. The drag flags are not touched here; callers clear
// them or pass them on to finishDrag.
void Scroller::endTouch(bool interactionEnded)
{
    _touchId = -1;
    const bool wasInteracting = _interacting;
    _interacting = false;
    _ignoreTouch = false;
    if (interactionEnded && wasInteracting) {
        dispatchEventWith(EVENT_END_INTERACTION, false, ScrollInteraction{_touchStart, _touchCurrent});
    }
}

void Scroller::finishDrag()
{
    const bool hDragged = _draggingH, vDragged = _draggingV;
    // Cleared before any tween starts, because axisAnimationDone does not complete the scroll
    // while a drag flag is set.
    _draggingH = _draggingV = false;
    double vx = 0, vy = 0;
    // Speed is in pixels per millisecond between the oldest and newest sample. A finger going from
    // x 200 to 170 in 60 ms gives 0.5, a growing scroll position.
    if (_samples.size() >= 2) {
        const Sample& a = _samples.front();
        const Sample& b = _samples.back();
        const double dt = b.time - a.time;
        if (dt > 0) {
            // Scrolling runs against the finger.
            vx = -(b.local.x() - a.local.x()) / dt;
            vy = -(b.local.y() - a.local.y()) / dt;
        }
    }
    _samples.clear();
    _pendingComplete = true;

    auto finishAxis = [&](Axis axis, double velocity) {
        const double pos = axis == Axis::H ? _h : _v;
        const double max = axis == Axis::H ? _maxH : _maxV;
        if (_snapToPages) {
            const double page = pageSize(axis);
            if (!(page > 0)) return;
            const int count = axis == Axis::H ? horizontalPageCount() : verticalPageCount();
            // At 100 dpi, 0.5 pixels per ms is 5 inches per second, which just reaches the default
            // minimum. From position 130 with pages of 100, a fast release goes to page 2 forwards
            // or page 1 backwards; a slow one goes to the nearest, page 1.
            const double inchesPerSecond = std::abs(velocity) * 1000 / dpi();
            int index;
            if (inchesPerSecond >= _minPageVelocity)
                index = velocity > 0 ? static_cast<int>(std::floor(pos / page)) + 1
                                     : static_cast<int>(std::ceil(pos / page)) - 1;
            else
                index = static_cast<int>(std::lround(pos / page));
            index = std::clamp(index, 0, std::max(0, count - 1));
            (axis == Axis::H ? _hPage : _vPage) = index;
            // A partial last page ends at the maximum: page 3 of size 100 with a maximum of 250
            // stops at 250, not 300.
            const double target = std::min(index * page, max);
            if (target != pos) animate(axis, target, _pageThrowDuration, false);
            return;
        }
        // Content past an edge springs back whatever its speed, so the release is not thrown on
        // from there.
        if (pos < 0 || pos > max) {
            animate(axis, std::clamp(pos, 0.0, max), _elasticDuration, true);
            return;
        }
        if (std::abs(velocity) < MINIMUM_VELOCITY) return;
        // With speed shrinking by a constant factor per millisecond, the whole distance is
        // -velocity / log(rate). A speed of 1 travels about 500 pixels and takes about 1.95
        // seconds to fall to the minimum speed. The target is clamped to the range, so a throw
        // ends at the edge at the latest.
        const double logRate = std::log(DECELERATION_RATE);
        const double distance = -velocity / logRate;
        const double target = std::clamp(pos + distance, 0.0, max);
        double seconds = std::log(MINIMUM_VELOCITY / std::abs(velocity)) / logRate / 1000;
        seconds = std::clamp(seconds, 0.1, 2.0);
        if (target != pos) animate(axis, target, seconds, false);
    };
    if (hDragged) finishAxis(Axis::H, vx);
    if (vDragged) finishAxis(Axis::V, vy);
    // If no axis needed a tween, nothing would call back later, so the scroll completes here.
    if (!isAnimating()) completeScroll();
}

void Scroller::animate(Axis axis, double target, double seconds, bool elasticReturn)
{
    auto& tween = axis == Axis::H ? _hTween : _vTween;
    // Two tweens on one axis would both write its position, so the running one is taken off first.
    if (tween) {
        anim::Juggler::main().remove(tween.get());
        tween.reset();
    }
    _pendingComplete = true;
    auto get = [this, axis] { return axis == Axis::H ? _h : _v; };
    auto set = [this, axis](double v) { setScrollValue(axis, v); };
    tween = anim::Tween::create(*this, get, set, seconds,
                                elasticReturn ? anim::transitions::easeOut : anim::transitions::easeOutCubic);
    // The pointer is reset before axisAnimationDone is called, since that function takes a set
    // pointer for an axis still moving.
    tween->to(target).onComplete([this, axis] {
        (axis == Axis::H ? _hTween : _vTween).reset();
        axisAnimationDone();
    });
    anim::Juggler::main().add(tween);
    showBars();
}

// Waits until both axes are still and no drag is on. A target given by code may lie out of range:
// with a maximum of 300, a scroll to 500 runs there and then springs back to 300. If both axes are
// out, the vertical one returns after the horizontal one.
void Scroller::axisAnimationDone()
{
    if (_hTween || _vTween || isDragging() || (_touchId >= 0 && _interacting)) return;
    if (_h < 0 || _h > _maxH) {
        animate(Axis::H, std::clamp(_h, 0.0, _maxH), _elasticDuration, true);
        return;
    }
    if (_v < 0 || _v > _maxV) {
        animate(Axis::V, std::clamp(_v, 0.0, _maxV), _elasticDuration, true);
        return;
    }
    completeScroll();
}

bool Scroller::isAnimating() const
{
    return _hTween != nullptr || _vTween != nullptr;
}

// _pendingComplete is left as it is, so callers that want no completion event must clear it
// themselves.
void Scroller::stopAnimations()
{
    for (auto* tween : {&_hTween, &_vTween}) {
        if (*tween) {
            if (Scheduler::hasCurrent()) anim::Juggler::main().remove(tween->get());
            tween->reset();
        }
    }
}

void Scroller::completeScroll()
{
    if (!_pendingComplete) return;
    // Cleared before the dispatch, so a listener can start a new scroll that owes its own
    // completion.
    _pendingComplete = false;
    // With page snapping the index was chosen together with the target; rounding the position
    // again could turn a partial last page into the one before it.
    if (!_snapToPages) {
        _hPage = pageFor(Axis::H, _h);
        _vPage = pageFor(Axis::V, _v);
    }
    hideBars();
    dispatchEventWith(EVENT_SCROLL_COMPLETE);
}

void Scroller::scrollToPosition(double horizontal, double vertical, double duration)
{
    if (std::isnan(duration)) duration = STANDARD_THROW_DURATION;
    // Code takes over: the finger no longer drags the content.
    if (_touchId >= 0) {
        _draggingH = _draggingV = false;
        endTouch(true);
    }
    if (duration <= 0 || !Scheduler::hasCurrent()) {
        stopAnimations();
        if (!std::isnan(horizontal)) setHorizontalScrollPosition(horizontal);
        if (!std::isnan(vertical)) setVerticalScrollPosition(vertical);
        return;
    }
    _pendingComplete = true;
    bool moving = false;
    // NaN has to be tested for itself, because it compares unequal to every position and would
    // start a tween.
    if (!std::isnan(horizontal) && horizontal != _h) {
        animate(Axis::H, horizontal, duration, false);
        moving = true;
    }
    if (!std::isnan(vertical) && vertical != _v) {
        animate(Axis::V, vertical, duration, false);
        moving = true;
    }
    if (!moving && !isAnimating()) {
        // Already there: the scroll still completes, on the next frame.
        anim::Juggler::main().delayCall(0, guarded(*this, [this] {
            // A drag or animation begun in the meantime brings its own completion, so this late
            // call leaves it alone.
            if (!isScrolling()) completeScroll();
        }));
    }
}

void Scroller::scrollToPageIndex(int horizontalPage, int verticalPage, double duration)
{
    if (std::isnan(duration)) duration = _pageThrowDuration;
    horizontalPage = std::clamp(horizontalPage, 0, std::max(0, horizontalPageCount() - 1));
    verticalPage = std::clamp(verticalPage, 0, std::max(0, verticalPageCount() - 1));
    const double h = std::min(horizontalPage * _visibleW, _maxH);
    const double v = std::min(verticalPage * _visibleH, _maxV);
    scrollToPosition(h, v, duration);
    // Set after the scroll, as an immediate one derives the index from the position. With a range
    // of 220 and pages of 100, page 3 stops at 220, which rounds to page 2.
    _hPage = horizontalPage;
    _vPage = verticalPage;
}

void Scroller::stopScrolling()
{
    stopAnimations();
    if (_touchId >= 0) {
        _draggingH = _draggingV = false;
        endTouch(true);
    }
    // Dropped so that no later call sends the completion event; clampIdle then takes pulled
    // content to the edge at once, without a spring.
    _pendingComplete = false;
    clampIdle();
}

// Does nothing during a scroll, when an elastic pull may rightly be out of range. At rest, a
// maximum that shrinks from 300 to 120 moves position 200 to 120, with a scroll event.
void Scroller::clampIdle()
{
    if (isScrolling()) return;
    const double h = std::clamp(_h, 0.0, _maxH);
    const double v = std::clamp(_v, 0.0, _maxV);
    if (h != _h) setScrollValue(Axis::H, h);
    if (v != _v) setScrollValue(Axis::V, v);
    _hPage = pageFor(Axis::H, _h);
    _vPage = pageFor(Axis::V, _v);
}

void Scroller::remeasureContent()
{
    _viewPort->invalidate(INVALIDATION_LAYOUT);
    invalidate(INVALIDATION_LAYOUT);
    validate();
}

// Bars and background are sized by the scroller itself, so only a resized viewport asks for a new
// layout.
void Scroller::childResized(Control& child)
{
    if (&child == _viewPort.get()) invalidate(INVALIDATION_LAYOUT);
}

void Scroller::draw()
{
    const double pw = _padding.left + _padding.right;
    const double ph = _padding.top + _padding.bottom;
    LayoutBounds b;
    // NaN stays NaN, so that side is measured from the content. Otherwise the paddings come off:
    // 200 with 10 on each side leaves 180, and never less than 0.
    b.explicitWidth = std::isnan(explicitWidth()) ? NaN : std::max(0.0, explicitWidth() - pw);
    b.explicitHeight = std::isnan(explicitHeight()) ? NaN : std::max(0.0, explicitHeight() - ph);
    b.minWidth = std::max(0.0, minWidth() - pw);
    b.minHeight = std::max(0.0, minHeight() - ph);
    b.maxWidth = std::max(0.0, maxWidth() - pw);
    b.maxHeight = std::max(0.0, maxHeight() - ph);
    const LayoutResult r = _viewPort->layoutContent(b);
    _viewPort->validate();
    setSizeInternal(r.viewPortWidth + pw, r.viewPortHeight + ph);
    // These must follow setSizeInternal, as they come from the final size. Content 500 wide in a
    // visible 180 gives a largest position of 320.
    _visibleW = std::max(0.0, actualWidth() - pw);
    _visibleH = std::max(0.0, actualHeight() - ph);
    _maxH = std::max(0.0, r.contentWidth - _visibleW);
    _maxV = std::max(0.0, r.contentHeight - _visibleH);

    if (_background) {
        _background->setPosition(0, 0);
        if (auto* c = dynamic_cast<Control*>(_background.get())) c->setSize(actualWidth(), actualHeight());
        else {
            _background->setWidth(actualWidth());
            _background->setHeight(actualHeight());
        }
    }
    // Resting bars in Float mode are transparent, but a running fade is left to finish by itself.
    if (_barMode == ScrollBarDisplayMode::Float && !isScrolling()) {
        if (_hBar && !_barFade) _hBar->setAlpha(0);
        if (_vBar && !_barFade) _vBar->setAlpha(0);
    }
    clampIdle();
    // Needed even when clampIdle changes nothing, because the clip area and the bars depend on the
    // sizes just measured.
    applyPositions();
}

display::DisplayObject* Scroller::hitTest(const QPointF& p)
{
    if (!visible() || !touchable() || isDisposed()) return nullptr;
    if (DisplayObject* hit = Sprite::hitTest(p)) return hit;
    // A point in the touch area that hits no child still answers the scroller, so a drag can start
    // on empty space.
    return touchArea().contains(p) ? this : nullptr;
}

// Ends a followed drag with its end event, but drops the completion event and clamps at once, as
// stopScrolling does.
void Scroller::onRemovedFromStage()
{
    if (_touchId >= 0) {
        _draggingH = _draggingV = false;
        endTouch(true);
    }
    stopAnimations();
    _pendingComplete = false;
    clampIdle();
}

// The tweens' callbacks use this object, so they come off the juggler before the base class
// disposes it. A second call returns at once.
void Scroller::dispose()
{
    if (isDisposed()) return;
    stopAnimations();
    if (_barFade && Scheduler::hasCurrent()) anim::Juggler::main().remove(_barFade.get());
    _barFade.reset();
    _permission = nullptr;
    Control::dispose();
}

} // namespace platform::ui
