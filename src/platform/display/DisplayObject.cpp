/*
 * Implements the base node of the display tree: its transform, bounds, hit test, change marking
 * and next-frame callbacks. Setters compare with the old value, store the new one and stamp a
 * fresh revision, either from the parent upward for transform, opacity and visibility, or from the
 * object itself for its own drawing. Coordinate conversions multiply matrices along the parent
 * links, and bounds are mapped through the result. Callbacks waiting for a frame are tracked by id
 * so that dispose and the destructor can cancel them.
 */
#include "platform/display/DisplayObject.h"

#include "platform/display/CachedDrawing.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Stage.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace platform::display {

namespace {
// Shared by all objects, so a later change always gets a larger number than an earlier one,
// wherever in the tree it happens.
std::uint64_t g_revision = 0;

// Compares addresses only, so a remembered scheduler that is no longer current is never
// dereferenced.
bool schedulerStillCurrent(Scheduler* s)
{
    return s && Scheduler::hasCurrent() && &Scheduler::current() == s;
}
} // namespace

DisplayObject::DisplayObject() = default;

DisplayObject::~DisplayObject()
{
    if (schedulerStillCurrent(_frameScheduler)) {
        for (TimerId id : _pendingFrames) _frameScheduler->cancel(id);
    }
}

void DisplayObject::touchFrom(DisplayObject* object)
{
    // One number is used for the whole chain: a change in a leaf gives the leaf, its parent and
    // the base the same new revision.
    const std::uint64_t r = ++g_revision;
    for (DisplayObject* o = object; o; o = o->_parent) o->_revision = r;
}

void DisplayObject::requestRedraw()
{
    touchFrom(this);
}

// Starts at the parent because the object's content in its own space stays the same when it moves
// or fades. An object without a parent marks nothing.
void DisplayObject::transformChanged()
{
    if (_parent) touchFrom(_parent);
}

void DisplayObject::setX(double x)
{
    if (x == _x) return;
    _x = x;
    transformChanged();
}

void DisplayObject::setY(double y)
{
    if (y == _y) return;
    _y = y;
    transformChanged();
}

void DisplayObject::setPosition(double x, double y)
{
    setX(x);
    setY(y);
}

double DisplayObject::width() const
{
    return mappedBounds(transformationMatrix()).width();
}

double DisplayObject::height() const
{
    return mappedBounds(transformationMatrix()).height();
}

void DisplayObject::setWidth(double width)
{
    // At scale 0 the bounds have no width to measure, so the scale goes back to 1 first. Without
    // rotation, a scale of 2 with an actual width of 100 and a requested 50 then gives 2 * 50 /
    // 100 = 1. A negative scale keeps its sign.
    if (_scaleX == 0 || std::isnan(_scaleX)) setScaleX(1);
    const double actual = this->width();
    if (!(actual > 0) || !std::isfinite(actual)) return;
    setScaleX(_scaleX * width / actual);
}

void DisplayObject::setHeight(double height)
{
    if (_scaleY == 0 || std::isnan(_scaleY)) setScaleY(1);
    const double actual = this->height();
    if (!(actual > 0) || !std::isfinite(actual)) return;
    setScaleY(_scaleY * height / actual);
}

void DisplayObject::setScaleX(double scale)
{
    if (scale == _scaleX) return;
    _scaleX = scale;
    transformChanged();
}

void DisplayObject::setScaleY(double scale)
{
    if (scale == _scaleY) return;
    _scaleY = scale;
    transformChanged();
}

void DisplayObject::setScale(double scale)
{
    setScaleX(scale);
    setScaleY(scale);
}

void DisplayObject::setRotation(double radians)
{
    if (radians == _rotation) return;
    _rotation = radians;
    transformChanged();
}

void DisplayObject::setAlpha(double alpha)
{
    // The negated test turns NaN into 0 as well as negative values.
    if (!(alpha > 0)) alpha = 0;
    if (alpha > 1) alpha = 1;
    if (alpha == _alpha) return;
    _alpha = alpha;
    transformChanged();
}

void DisplayObject::setVisible(bool visible)
{
    if (visible == _visible) return;
    _visible = visible;
    transformChanged();
}

void DisplayObject::setTouchable(bool touchable)
{
    _touchable = touchable;
}

Stage* DisplayObject::stage() const
{
    return dynamic_cast<Stage*>(base());
}

DisplayObject* DisplayObject::base() const
{
    const DisplayObject* o = this;
    while (o->_parent) o = o->_parent;
    return const_cast<DisplayObject*>(o);
}

QTransform DisplayObject::transformationMatrix() const
{
    double c = 1, s = 0;
    if (_rotation != 0) {
        c = std::cos(_rotation);
        s = std::sin(_rotation);
    }
    // Qt maps x to m11 * x + m21 * y + dx, so the first two entries are the image of the x axis. A
    // quarter turn at scale 1 sends (1, 0) to (0, 1), which is clockwise with y pointing down.
    return QTransform(_scaleX * c, _scaleX * s, -_scaleY * s, _scaleY * c, _x, _y);
}

QTransform DisplayObject::transformationMatrixTo(const DisplayObject* target) const
{
    if (target == this) return {};
    // Up to the target when it is an ancestor, else up to the base.
    QTransform up;
    const DisplayObject* o = this;
    for (; o; o = o->_parent) {
        if (o == target) return up;
        // QTransform applies the left factor first, so each ancestor's matrix is appended on the
        // right.
        up = up * o->transformationMatrix();
        // Stops with o on the base rather than null, since the check for a common tree below
        // compares against it.
        if (!o->_parent) break;
    }
    if (!target) return up;

    // Both products run through the base's own matrix, so any part of the path the two share
    // cancels out in up * down.
    QTransform targetUp;
    const DisplayObject* t = target;
    for (; t->_parent; t = t->_parent) targetUp = targetUp * t->transformationMatrix();
    targetUp = targetUp * t->transformationMatrix();
    if (t != o) throw std::invalid_argument("The objects are not in the same display tree");
    bool invertible = false;
    QTransform down = targetUp.inverted(&invertible);
    // QTransform::inverted returns the identity on failure, which would look like a valid answer;
    // NaN makes the missing mapping visible to callers.
    if (!invertible) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return QTransform(nan, nan, nan, nan, nan, nan);
    }
    return up * down;
}

QRectF DisplayObject::localBounds() const
{
    return {};
}

QRectF DisplayObject::mappedBounds(const QTransform& toTarget) const
{
    return toTarget.mapRect(localBounds());
}

QRectF DisplayObject::getBounds(const DisplayObject* targetSpace) const
{
    return mappedBounds(transformationMatrixTo(targetSpace));
}

QPointF DisplayObject::localToGlobal(const QPointF& p) const
{
    return transformationMatrixTo(nullptr).map(p);
}

QPointF DisplayObject::globalToLocal(const QPointF& p) const
{
    bool invertible = false;
    QTransform down = transformationMatrixTo(nullptr).inverted(&invertible);
    if (!invertible) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return {nan, nan};
    }
    return down.map(p);
}

DisplayObject* DisplayObject::hitTest(const QPointF& p)
{
    if (!_visible || !_touchable || isDisposed()) return nullptr;
    return localBounds().contains(p) ? this : nullptr;
}

void DisplayObject::removeFromParent(bool dispose)
{
    if (_parent) {
        // Held across the call because stage listeners may run in it and the parent gives up its
        // reference to this object.
        auto pin = lifeline().pin();
        _parent->removeChild(this, dispose);
    } else if (dispose) {
        this->dispose();
    }
}

TimerId DisplayObject::nextFrame(std::function<void()> fn)
{
    Scheduler& s = Scheduler::current();
    // Ids belong to the scheduler that issued them, so those from an earlier one are forgotten,
    // not cancelled.
    if (_frameScheduler != &s) _pendingFrames.clear();
    _frameScheduler = &s;
    // The id is known only after scheduling, yet the callback needs it; the shared cell is filled
    // in once nextFrame returns. The callback drops its id before calling fn, so a dispose inside
    // fn does not cancel a callback that is already running.
    auto self = std::make_shared<TimerId>(0);
    TimerId id = s.nextFrame(guarded(*this, [this, self, fn = std::move(fn)] {
        _pendingFrames.erase(std::remove(_pendingFrames.begin(), _pendingFrames.end(), *self),
                             _pendingFrames.end());
        fn();
    }));
    *self = id;
    _pendingFrames.push_back(id);
    return id;
}

void DisplayObject::setFilter(std::optional<DropShadowFilter> filter)
{
    if (filter == _filter) return;
    _filter = std::move(filter);
    // A changed shadow leaves the cached picture in place; only removing the filter frees it.
    if (!_filter) _filterCache.reset();
    requestRedraw();
}

void DisplayObject::render(QPainter&, const RenderState&) const {}

bool DisplayObject::tweenGet(std::string_view p, double& v) const
{
    if (p == "x") v = _x;
    else if (p == "y") v = _y;
    else if (p == "width") v = width();
    else if (p == "height") v = height();
    else if (p == "scaleX") v = _scaleX;
    else if (p == "scaleY") v = _scaleY;
    else if (p == "rotation") v = _rotation;
    else if (p == "alpha") v = _alpha;
    else return false;
    return true;
}

// Goes through the setters, so overridden sizes and scales take effect and the change is marked.
// An unknown name changes nothing and returns false.
bool DisplayObject::tweenSet(std::string_view p, double v)
{
    if (p == "x") setX(v);
    else if (p == "y") setY(v);
    else if (p == "width") setWidth(v);
    else if (p == "height") setHeight(v);
    else if (p == "scaleX") setScaleX(v);
    else if (p == "scaleY") setScaleY(v);
    else if (p == "rotation") setRotation(v);
    else if (p == "alpha") setAlpha(v);
    else return false;
    return true;
}

EventDispatcher* DisplayObject::bubbleParent() const
{
    return _parent;
}

void DisplayObject::disposeAnimations() {}

void DisplayObject::dispose()
{
    if (isDisposed()) return;
    disposeAnimations();
    if (schedulerStillCurrent(_frameScheduler)) {
        for (TimerId id : _pendingFrames) _frameScheduler->cancel(id);
    }
    _pendingFrames.clear();
    _filter.reset();
    _filterCache.reset();
    // What the parent shows changes: a disposed object is no longer drawn.
    transformChanged();
    // Comes last, after the callbacks, filter and cache are released. The parent link is left as
    // it is.
    EventDispatcher::dispose();
}

} // namespace platform::display
