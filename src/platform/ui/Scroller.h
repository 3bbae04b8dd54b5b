#pragma once

#include "platform/ui/Align.h"
#include "platform/ui/Control.h"
#include "platform/ui/Layout.h"

#include <QPointF>

#include <deque>
#include <functional>
#include <memory>

namespace platform::anim {
class Tween;
}

namespace platform::ui {

class Scroller;
class SimpleScrollBar;

enum class ScrollPolicy { Auto, On, Off };
enum class ScrollBarDisplayMode { Float, Fixed };

// The start and the current position of the drag a scroller follows, in
// stage coordinates; the data of "beginInteraction" and "endInteraction".
struct ScrollInteraction {
    QPointF start;
    QPointF current;
};

// What a scroller shows and moves: the content, laid out for the visible
// area (NaN sides are measured from the content).
class ViewPort : public Control {
public:
    // Places the content and answers its size (contentWidth, contentHeight)
    // and the visible area's (viewPortWidth, viewPortHeight).
    virtual LayoutResult layoutContent(const LayoutBounds& visible) = 0;
    // The visible part of the content moved (virtual layouts show other items).
    virtual void visibleAreaChanged(const QRectF&) {}

protected:
    void childResized(Control&) override;
};

// The scrolling of scroll containers and lists: a viewport moved under a
// visible area inside the paddings, by touch drags, throws and animations.
//
// Per axis a scroll policy: Off never scrolls by touch (positions can still
// be set), On always does (with elastic edges also content that fits can be
// pulled and springs back), Auto only when the content is larger than the
// visible area. A drag starts on an axis once the touch has moved the
// minimum drag distance (inches, measured with Defaults::dpi()) along it,
// and only when the drag permission (if one is set) allows it; the
// scroller then claims the touch (TouchClaims), so buttons under the finger
// do not fire. Released, the content is thrown on with the touch's speed,
// snapped to a page (page snapping: pages as large as the visible area; a
// fast enough release goes to the next page in its direction) or, pulled past
// an edge, springs back.
//
// Events:
//   "scroll"           at every change of a scroll position;
//   "scrollComplete"   once the position has settled after a drag, a throw
//                      or an animated scroll (not after setting a position);
//   "beginInteraction" when a drag starts, "endInteraction" when it ends
//                      (the touch lifts, the scroller is disabled or stopped,
//                      or leaves the stage); data: ScrollInteraction.
//
// Disabling the scroller ends the drag it follows (an edge it was pulled past
// springs back) and ignores touches until it is enabled again; animations and
// positions set by code still work. With both policies off the scroller is a
// plain clipping container.
class Scroller : public Control {
public:
    static constexpr const char* EVENT_SCROLL = "scroll";
    static constexpr const char* EVENT_SCROLL_COMPLETE = "scrollComplete";
    static constexpr const char* EVENT_BEGIN_INTERACTION = "beginInteraction";
    static constexpr const char* EVENT_END_INTERACTION = "endInteraction";

    // Seconds of a throw to a position when none is given.
    static constexpr double STANDARD_THROW_DURATION = 1.0;
    // Speed below which a released drag is not thrown on, pixels per ms.
    static constexpr double MINIMUM_VELOCITY = 0.02;

    using DragPermission = std::function<bool(Scroller&, const ScrollInteraction&)>;
    using ScrollBarFactory = std::function<std::shared_ptr<SimpleScrollBar>()>;

    ~Scroller() override;

    // Policies
    ScrollPolicy horizontalScrollPolicy() const { return _hPolicy; }
    ScrollPolicy verticalScrollPolicy() const { return _vPolicy; }
    void setHorizontalScrollPolicy(ScrollPolicy policy);
    void setVerticalScrollPolicy(ScrollPolicy policy);
    bool hasElasticEdges() const { return _elastic; }
    void setHasElasticEdges(bool elastic) { _elastic = elastic; }
    // The share of a pull past an edge that the content follows.
    double elasticity() const { return _elasticity; }
    void setElasticity(double elasticity) { _elasticity = elasticity; }
    bool clipContent() const { return _clip; }
    void setClipContent(bool clip);
    bool snapToPages() const { return _snapToPages; }
    void setSnapToPages(bool snap) { _snapToPages = snap; }
    // Positions drawn at whole pixels.
    bool snapScrollPositionsToPixels() const { return _snapPixels; }
    void setSnapScrollPositionsToPixels(bool snap);

    // Inches a touch travels before a drag starts (0.04 by default).
    double minimumDragDistance() const { return _minDrag; }
    void setMinimumDragDistance(double inches) { _minDrag = inches; }
    // Inches per second above which a release throws to the next page.
    double minimumPageThrowVelocity() const { return _minPageVelocity; }
    void setMinimumPageThrowVelocity(double inchesPerSecond) { _minPageVelocity = inchesPerSecond; }
    double pageThrowDuration() const { return _pageThrowDuration; }
    void setPageThrowDuration(double seconds) { _pageThrowDuration = seconds; }
    double elasticSnapDuration() const { return _elasticDuration; }
    void setElasticSnapDuration(double seconds) { _elasticDuration = seconds; }

    // Asked once per touch, when a drag is about to start; false leaves the
    // touch alone until it ends. None: every drag is taken.
    void setDragPermission(DragPermission permission) { _permission = std::move(permission); }

    const Padding& padding() const { return _padding; }
    void setPadding(const Padding& padding);
    void setPadding(double all) { setPadding(Padding::all(all)); }

    void setBackgroundSkin(std::shared_ptr<display::DisplayObject> skin);
    display::DisplayObject* backgroundSkin() const { return _background.get(); }

    // Scroll bars: made by the factories when the scroller is built (none
    // without a factory).
    void setHorizontalScrollBarFactory(ScrollBarFactory factory);
    void setVerticalScrollBarFactory(ScrollBarFactory factory);
    ScrollBarDisplayMode scrollBarDisplayMode() const { return _barMode; }
    void setScrollBarDisplayMode(ScrollBarDisplayMode mode);
    SimpleScrollBar* horizontalScrollBar() const { return _hBar.get(); }
    SimpleScrollBar* verticalScrollBar() const { return _vBar.get(); }

    // Positions
    double horizontalScrollPosition() const { return _h; }
    double verticalScrollPosition() const { return _v; }
    void setHorizontalScrollPosition(double position);
    void setVerticalScrollPosition(double position);
    double minHorizontalScrollPosition() const { return 0; }
    double minVerticalScrollPosition() const { return 0; }
    double maxHorizontalScrollPosition() const { return _maxH; }
    double maxVerticalScrollPosition() const { return _maxV; }
    // The visible area (the size inside the paddings).
    double visibleWidth() const { return _visibleW; }
    double visibleHeight() const { return _visibleH; }

    // Pages (as large as the visible area)
    int horizontalPageIndex() const { return _hPage; }
    int verticalPageIndex() const { return _vPage; }
    int horizontalPageCount() const;
    int verticalPageCount() const;

    // Animated scrolls. A NaN target leaves that axis alone; a NaN duration
    // takes the standard throw duration (page scrolls: the page throw
    // duration); 0 or less sets the positions at once.
    void scrollToPosition(double horizontal, double vertical, double duration = NaN);
    void throwTo(double horizontal, double vertical) { scrollToPosition(horizontal, vertical, NaN); }
    void scrollToPageIndex(int horizontalPage, int verticalPage, double duration = NaN);
    // Stops animations and the drag being followed; sends no "scrollComplete".
    void stopScrolling();

    bool isDragging() const { return _draggingH || _draggingV; }
    bool isAnimating() const;
    bool isScrolling() const { return isDragging() || isAnimating(); }
    // The drag followed (stage coordinates); meaningful while one is.
    QPointF touchStartPosition() const { return _touchStart; }
    QPointF touchCurrentPosition() const { return _touchCurrent; }

    // Lays the content out again and measures everything at once.
    void remeasureContent();

    void setEnabled(bool enabled) override;
    display::DisplayObject* hitTest(const QPointF& localPoint) override;
    void dispose() override;

protected:
    explicit Scroller(std::shared_ptr<ViewPort> viewPort);

    ViewPort& viewPort() const { return *_viewPort; }
    void initialize() override;
    void draw() override;
    void onRemovedFromStage() override;
    void childResized(Control& child) override;

    // The scroller starts a drag (item renderers let go of their press).
    virtual void dragStarted() {}

private:
    enum class Axis { H, V };
    void onTouch(Event& event);
    bool canDrag(Axis axis) const;
    bool startDrag(Axis axis, const QPointF& local);
    void endTouch(bool interactionEnded);
    void finishDrag();
    double elastic(double raw, double max) const;
    void setScrollValue(Axis axis, double value);
    void animate(Axis axis, double target, double seconds, bool elasticReturn);
    void axisAnimationDone();
    void stopAnimations();
    void completeScroll();
    void applyPositions();
    void refreshBars();
    void makeHorizontalBar();
    void makeVerticalBar();
    void showBars();
    void hideBars();
    void clampIdle();
    double pageSize(Axis axis) const;
    int pageFor(Axis axis, double position) const;
    double dpi() const;

    std::shared_ptr<ViewPort> _viewPort;
    std::shared_ptr<display::DisplayObject> _background;
    ScrollBarFactory _hBarFactory, _vBarFactory;
    std::shared_ptr<SimpleScrollBar> _hBar, _vBar;
    ScrollBarDisplayMode _barMode = ScrollBarDisplayMode::Float;
    std::shared_ptr<anim::Tween> _barFade;

    ScrollPolicy _hPolicy = ScrollPolicy::Auto;
    ScrollPolicy _vPolicy = ScrollPolicy::Auto;
    bool _elastic = true;
    double _elasticity = 0.33;
    bool _clip = true;
    bool _snapToPages = false;
    bool _snapPixels = false;
    double _minDrag = 0.04;
    double _minPageVelocity = 5;
    double _pageThrowDuration = 0.5;
    double _elasticDuration = 0.5;
    DragPermission _permission;
    Padding _padding;

    double _h = 0, _v = 0;
    double _maxH = 0, _maxV = 0;
    double _visibleW = 0, _visibleH = 0;
    int _hPage = 0, _vPage = 0;

    // The touch being followed.
    int _touchId = -1;
    bool _ignoreTouch = false;
    bool _stoppedAnimation = false;
    bool _interacting = false;
    bool _draggingH = false, _draggingV = false;
    QPointF _touchStart, _touchCurrent;
    QPointF _anchor;
    double _startH = 0, _startV = 0;
    struct Sample {
        double time;
        QPointF local;
    };
    std::deque<Sample> _samples;

    std::shared_ptr<anim::Tween> _hTween, _vTween;
    bool _pendingComplete = false;
};

} // namespace platform::ui
