#pragma once

#include "platform/ui/Align.h"
#include "platform/ui/Control.h"
#include "platform/ui/Defaults.h"

#include <QRectF>

#include <memory>

namespace platform::ui {

// A pop-up that points at a control with an arrow: the content on a
// background skin inside paddings, placed next to its origin on the side
// its direction asks for (Up: above the origin, the arrow at the bottom
// pointing down at it), kept the stage padding away from the stage edges,
// the arrow moved along the edge to stay over the origin's centre. It
// follows the origin when that moves.
//
// It closes (and, unless told otherwise, disposes itself) on a touch that
// begins outside it and on the back key; "close" is sent before it is
// disposed, so a listener can take its content out (setContent(nullptr))
// to use it again.
class Callout : public Control {
public:
    static constexpr const char* EVENT_CLOSE = "close";

    enum class Direction { Any, Up, Down, Left, Right };

    // Shows content in a new callout at an origin on the stage, modal by
    // default behind a transparent overlay (so that a touch outside only
    // closes it), through the stage's pop-up manager.
    static std::shared_ptr<Callout> show(std::shared_ptr<display::DisplayObject> content, display::DisplayObject& origin,
                                         Direction direction = Direction::Any, bool isModal = true,
                                         Defaults::OverlayFactory overlayFactory = {});

    Callout();
    ~Callout() override;

    const std::shared_ptr<display::DisplayObject>& content() const { return _content; }
    // Replaces the content; the previous one is taken out, not disposed.
    void setContent(std::shared_ptr<display::DisplayObject> content);

    display::DisplayObject* origin() const;
    void setOrigin(display::DisplayObject* origin);

    Direction supportedDirection() const { return _direction; }
    void setSupportedDirection(Direction direction);
    // The side the callout opened to (never Any once placed).
    Direction direction() const { return _placed; }

    void setBackgroundSkin(std::shared_ptr<display::DisplayObject> skin);
    // The arrow shown when the callout opens in a direction: the bottom
    // arrow for Up, the top one for Down, the right one for Left, the left
    // one for Right.
    void setTopArrowSkin(std::shared_ptr<display::DisplayObject> skin);
    void setBottomArrowSkin(std::shared_ptr<display::DisplayObject> skin);
    void setLeftArrowSkin(std::shared_ptr<display::DisplayObject> skin);
    void setRightArrowSkin(std::shared_ptr<display::DisplayObject> skin);
    display::DisplayObject* currentArrow() const;

    const Padding& padding() const { return _padding; }
    void setPadding(const Padding& padding);
    void setPadding(double all) { setPadding(Padding::all(all)); }
    // Distance kept from each stage edge; Defaults::calloutStagePadding() at first.
    double stagePadding() const { return _stagePadding; }
    void setStagePadding(double padding);

    bool closeOnTouchBeganOutside() const { return _closeOnTouchOutside; }
    void setCloseOnTouchBeganOutside(bool close) { _closeOnTouchOutside = close; }
    bool closeOnBackKey() const { return _closeOnBack; }
    void setCloseOnBackKey(bool close) { _closeOnBack = close; }
    // Whether closing by a touch or the back key disposes the callout.
    bool disposeOnSelfClose() const { return _disposeOnSelfClose; }
    void setDisposeOnSelfClose(bool dispose) { _disposeOnSelfClose = dispose; }
    // Whether disposing the callout disposes its content.
    bool disposeContent() const { return _disposeContent; }
    void setDisposeContent(bool dispose) { _disposeContent = dispose; }

    bool isOpen() const;
    // Takes the callout off the stage, sends "close" and disposes it when asked.
    void close(bool dispose = true);

    void dispose() override;

protected:
    void draw() override;
    void onAddedToStage() override;
    void onRemovedFromStage() override;

private:
    void setSkin(std::shared_ptr<display::DisplayObject>& slot, std::shared_ptr<display::DisplayObject> skin);
    QRectF originBounds() const;
    Direction chooseDirection(const QRectF& origin, double w, double h) const;

    std::shared_ptr<display::DisplayObject> _content;
    std::shared_ptr<display::DisplayObject> _background;
    std::shared_ptr<display::DisplayObject> _topArrow, _bottomArrow, _leftArrow, _rightArrow;
    display::DisplayObject* _origin = nullptr;
    Disposable::Lifeline _originLife;
    QRectF _lastOrigin;
    Direction _direction = Direction::Any;
    Direction _placed = Direction::Up;
    Padding _padding;
    double _stagePadding;
    bool _closeOnTouchOutside = true;
    bool _closeOnBack = true;
    bool _disposeOnSelfClose = true;
    bool _disposeContent = true;
    bool _closing = false;
};

} // namespace platform::ui
