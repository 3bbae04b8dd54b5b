#pragma once

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Sprite.h"

#include <QRgb>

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
// While a scheduler is installed when the stage is made, the stage sends
// "enterFrame" at every display frame to each object on it that listens for
// it. The scheduler must outlive the stage.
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

    // Sends "enterFrame" to every object on the stage that listens for it.
    // The stage's own frame listener calls it; a host without a scheduler
    // may call it itself.
    void advanceFrame(double seconds);

    // Whether anything changed since the last markRendered().
    bool needsRender() const { return revision() != _renderedRevision; }
    void markRendered() { _renderedRevision = revision(); }

    DisplayObject* hitTest(const QPointF& localPoint) override;
    void render(QPainter& painter, const RenderState& state) const override;
    void dispose() override;

private:
    double _width;
    double _height;
    QRgb _color = 0x000000;
    std::shared_ptr<DisplayObject> _root;
    std::vector<std::pair<std::string, std::shared_ptr<Sprite>>> _overlays;
    Scheduler* _scheduler = nullptr;
    TimerId _frameListener = 0;
    std::uint64_t _renderedRevision = ~std::uint64_t{0};
};

} // namespace platform::display
