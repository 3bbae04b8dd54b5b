#pragma once

#include "platform/anim/Tweenable.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Scheduler.h"
#include "platform/display/DropShadowFilter.h"
#include "platform/display/RenderState.h"

#include <QPointF>
#include <QRectF>
#include <QTransform>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QPainter;

namespace platform::display {

class DisplayObjectContainer;
class Stage;
struct CachedDrawing;

// A node of the 2D display tree: position, scale, rotation, opacity and
// visibility relative to its parent, an optional drop shadow, and the events
// of the tree.
//
// Objects are held by std::shared_ptr (make them with std::make_shared); a
// container owns its children, a child knows its parent by a plain pointer.
//
// Transform: a point of the object's own space maps to its parent's space by
// scaling (scaleX, scaleY; a negative scale flips), then rotating (rotation,
// radians, clockwise on screen), then moving by (x, y).
//
// Events (not bubbling, the target is the object itself):
//   "addedToStage"     sent to the object and every descendant, hidden ones
//                      included, synchronously inside the addChild that
//                      connects them to the stage, parents before children;
//   "removedFromStage" likewise inside the removal, while the objects are
//                      still on the stage;
//   "enterFrame"       at every display frame while on the stage, data: the
//                      seconds since the previous frame (double).
// Other events may bubble: bubbleParent() is the parent.
//
// Disposal releases listeners, pending next-frame callbacks, tweens and the
// drop shadow; a container disposes its children. dispose() does not take the
// object out of its parent (use removeFromParent(true)); a disposed object
// still in a tree is neither drawn nor hit.
class DisplayObject : public EventDispatcher, public anim::Tweenable {
public:
    static constexpr const char* EVENT_ADDED_TO_STAGE = "addedToStage";
    static constexpr const char* EVENT_REMOVED_FROM_STAGE = "removedFromStage";
    static constexpr const char* EVENT_ENTER_FRAME = "enterFrame";

    DisplayObject();
    ~DisplayObject() override;

    // Position in the parent's space.
    double x() const { return _x; }
    double y() const { return _y; }
    void setX(double x);
    void setY(double y);
    void setPosition(double x, double y);

    // The size of the bounds in the parent's space. Setting one changes the
    // scale of that axis so that the bounds get the size (a flip is kept);
    // an object of no size does not change. Leaves that lay themselves out
    // (slice images, text) override the setters to change their own size.
    virtual double width() const;
    virtual double height() const;
    virtual void setWidth(double width);
    virtual void setHeight(double height);

    double scaleX() const { return _scaleX; }
    double scaleY() const { return _scaleY; }
    virtual void setScaleX(double scale);
    virtual void setScaleY(double scale);
    void setScale(double scale);

    // Radians, clockwise on screen.
    double rotation() const { return _rotation; }
    void setRotation(double radians);

    // Opacity from 0 to 1, multiplied down the tree. An object of alpha 0 is
    // not drawn but is still hit.
    double alpha() const { return _alpha; }
    void setAlpha(double alpha);

    // A hidden object is not drawn and not hit; it still counts in bounds.
    bool visible() const { return _visible; }
    void setVisible(bool visible);

    // An untouchable object and all of its subtree are never hit, so a touch
    // goes to what lies beneath.
    bool touchable() const { return _touchable; }
    void setTouchable(bool touchable);

    const std::string& name() const { return _name; }
    void setName(std::string name) { _name = std::move(name); }

    DisplayObjectContainer* parent() const { return _parent; }
    // The stage when the object is connected to one, else nullptr.
    Stage* stage() const;
    // The topmost ancestor (the object itself when it has no parent).
    DisplayObject* base() const;

    // From the object's space to its parent's.
    QTransform transformationMatrix() const;
    // From the object's space to the target's; nullptr means the space of
    // the base (the stage's when connected). Throws std::invalid_argument
    // when the target is in another tree.
    QTransform transformationMatrixTo(const DisplayObject* targetSpace) const;

    // The axis-aligned bounds of the object in the target's space (nullptr:
    // the base's space).
    QRectF getBounds(const DisplayObject* targetSpace) const;
    // The bounds in the object's own space.
    virtual QRectF localBounds() const;

    // Between the object's space and the space of its base (the stage's when
    // connected). A point maps to NaN through a transform of scale 0.
    QPointF localToGlobal(const QPointF& localPoint) const;
    QPointF globalToLocal(const QPointF& globalPoint) const;

    // The deepest visible, touchable object under a point of this object's
    // space, or nullptr. Leaves hit inside their bounds (alpha plays no part).
    virtual DisplayObject* hitTest(const QPointF& localPoint);

    // Takes the object out of its parent, disposing it when asked.
    void removeFromParent(bool dispose = false);

    // Runs fn at the start of the next display frame, unless the object is
    // disposed before; the callback is cancelled by dispose.
    TimerId nextFrame(std::function<void()> fn);

    // A drop shadow drawn beneath the object's drawing; none by default.
    const std::optional<DropShadowFilter>& filter() const { return _filter; }
    void setFilter(std::optional<DropShadowFilter> filter);

    // Draws the object's own content in its own space; the painter already
    // carries the object's transform and opacity. Leaves override it
    // together with localBounds() (a leaf whose bounds lie outside
    // state.deviceClip is not asked to draw) and call requestRedraw() when
    // their drawing changes; containers draw their children.
    virtual void render(QPainter& painter, const RenderState& state) const;

    // A number that grows whenever something that shows inside the object
    // (its content, its descendants and their transforms) changes.
    std::uint64_t revision() const { return _revision; }

    // Tweenable: "x", "y", "width", "height", "scaleX", "scaleY",
    // "rotation", "alpha".
    bool tweenGet(std::string_view property, double& value) const override;
    bool tweenSet(std::string_view property, double value) override;

    void dispose() override;

protected:
    EventDispatcher* bubbleParent() const override;

    // To be called by subclasses whenever their drawing changes.
    void requestRedraw();

    // The bounds of the object mapped through a transform from its space.
    // Leaves map localBounds(); containers unite their children.
    virtual QRectF mappedBounds(const QTransform& toTarget) const;

    // Run just before "addedToStage" / "removedFromStage" reaches the object.
    virtual void onAddedToStage() {}
    virtual void onRemovedFromStage() {}

    // Where dispose() removes the tweens and delayed calls of the object
    // from the animation clock. Nothing to do until tweens exist.
    virtual void disposeAnimations();

    bool isContainer() const { return _isContainer; }
    bool _isContainer = false;

private:
    friend class DisplayObjectContainer;
    friend class Stage;
    friend class StageBroadcast;
    friend void paintObject(const DisplayObject&, QPainter&, const RenderState&);

    // The object's transform changed: what its parent shows changed.
    void transformChanged();
    // Marks this object and its ancestors changed.
    static void touchFrom(DisplayObject* object);

    double _x = 0, _y = 0;
    double _scaleX = 1, _scaleY = 1;
    double _rotation = 0;
    double _alpha = 1;
    bool _visible = true;
    bool _touchable = true;
    std::string _name;
    DisplayObjectContainer* _parent = nullptr;
    std::uint64_t _revision = 0;

    std::optional<DropShadowFilter> _filter;
    mutable std::unique_ptr<CachedDrawing> _filterCache;

    Scheduler* _frameScheduler = nullptr;
    std::vector<TimerId> _pendingFrames;
};

} // namespace platform::display
