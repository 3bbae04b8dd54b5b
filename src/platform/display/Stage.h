#pragma once

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Sprite.h"

#include <QRgb>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::display {

// The top of a display tree: a stage of a given size in stage units, with a
// background colour, one root object at the bottom and named overlay layers
// above it (the modal popup layer, for instance). Native views, where a
// window hosts them, sit above everything the stage draws.
//
// Events: "resize" (data: QSizeF, the new size) when the size changes.
//
// The stage sends "enterFrame" at every display frame of the current
// scheduler to each object on it that listens for it. It asks the scheduler
// for frames only while something on it listens, so an idle stage costs no
// frames (a day on the manual clock stays a day of timers, not five million
// frames).
//
// Its hitTest answers the stage itself for a point on the stage where no
// child is hit.
class Stage : public DisplayObjectContainer {
public:
    static constexpr const char* EVENT_RESIZE = "resize";

    Stage(double width, double height);
    ~Stage() override;

    double stageWidth() const { return _width; }
    double stageHeight() const { return _height; }
    void setSize(double width, double height);

    QRgb color() const { return _color; }
    void setColor(QRgb rgb);

    // The root sits beneath the overlays. Setting another one takes the
    // previous one off the stage without disposing it (its owner does).
    const std::shared_ptr<DisplayObject>& root() const { return _root; }
    void setRoot(std::shared_ptr<DisplayObject> root);

    // The overlay layer of that name, made on first use above the root and
    // above every overlay made before it.
    std::shared_ptr<Sprite> overlay(const std::string& name);
    bool hasOverlay(const std::string& name) const;
    // The overlay layers on the stage, in drawing order (the bottom one first).
    std::vector<std::shared_ptr<Sprite>> overlays() const;

    // Sends "enterFrame" to every object on the stage that listens for it.
    // The stage's own frame listener calls it; a host without a scheduler
    // may call it itself.
    void advanceFrame(double seconds);

    // Whether anything changed since the last markRendered().
    bool needsRender() const { return revision() != _renderedRevision; }
    void markRendered() { _renderedRevision = revision(); }

    // For whoever draws the stage (a window): fn runs at the display frame
    // after something in the tree changed, once however much changed, and
    // only when the stage then still needs rendering; none by default. A
    // change made while no scheduler is current asks for nothing.
    void setRedrawRequest(std::function<void()> fn);

    DisplayObject* hitTest(const QPointF& localPoint) override;
    void render(QPainter& painter, const RenderState& state) const override;
    void dispose() override;

private:
    friend class DisplayObject;
    friend class StageBroadcast;
    // Something on the stage listens for "enterFrame": follow the frames.
    void wantFrames();
    // Something in the tree changed (DisplayObject marks it).
    void changed();

    double _width;
    double _height;
    QRgb _color = 0x000000;
    std::shared_ptr<DisplayObject> _root;
    std::vector<std::pair<std::string, std::shared_ptr<Sprite>>> _overlays;
    TimerHandle _frames;
    TimerHandle _redrawFrame;
    std::function<void()> _redrawRequest;
    std::uint64_t _renderedRevision = ~std::uint64_t{0};
};

} // namespace platform::display
