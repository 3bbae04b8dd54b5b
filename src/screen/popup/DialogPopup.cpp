/*
 * Gives dialogs their background, size, placement and life on the stage. _initialize creates the
 * background and the content holder, open hands the dialog to the stage's pop-up manager, and draw
 * measures the content again through _autoSize, which ends in _center. Sizing and placing need a
 * stage and do nothing without one, so content that changes while the dialog is open needs another
 * draw.
 */
#include "screen/popup/DialogPopup.h"

#include "application/core/Application.h"
#include "application/utils/ScaleUtil.h"
#include "model/base/ThemeScale.h"
#include "platform/display/Quad.h"
#include "platform/display/Stage.h"
#include "platform/ui/PopUpManager.h"
#include "screen/ScreenMath.h"

#include <algorithm>
#include <cmath>

namespace screen::popup {

namespace {

// The larger of the two, or NaN when the first is not a number: the side
// then keeps its size (std::max would depend on the argument order).
double atLeast(double given, double measured)
{
    if (std::isnan(given)) return given;
    return std::max(given, measured);
}

} // namespace

DialogPopup::DialogPopup(double popupWidth, double popupHeight, double scale)
    : popupWidth(popupWidth), popupHeight(popupHeight),
      scale(std::isnan(scale) ? model::base::ThemeScale::current().scale() : scale)
{
}

DialogPopup::~DialogPopup() = default;

void DialogPopup::_initialize()
{
    _background = std::make_shared<platform::display::Quad>(100, 100, 0xFFFFFF);
    application::utils::ScaleUtil::objectStretchDimension(*_background, popupWidth, popupHeight);
    addChild(_background);
    _content = std::make_shared<platform::display::Sprite>();
    _content->setPosition(paddingLeft, paddingTop);
    addChild(_content);
    _autoSize();
}

void DialogPopup::draw()
{
    if (stage()) _autoSize();
}

void DialogPopup::open()
{
    auto* app = application::core::Application::instance();
    if (!app || !app->stage()) return;
    open(*app->stage());
}

void DialogPopup::open(platform::display::Stage& onStage)
{
    if (stage()) return;
    // shared_from_this requires the dialog to be owned by a shared_ptr already; one on the stack
    // cannot be opened.
    auto self = std::static_pointer_cast<DialogPopup>(shared_from_this());
    platform::ui::PopUpManager::forStage(onStage).addPopUp(self, true, false, [] {
        auto overlay = std::make_shared<platform::display::Quad>(100, 100, 0x000000);
        overlay->setAlpha(OVERLAY_ALPHA);
        return overlay;
    });
    _center();
    dispatchEventWith(EVENT_OPEN);
}

void DialogPopup::close(bool)
{
    auto* onStage = stage();
    if (!onStage) return;
    if (_closeCallback) {
        // The copy lets the callback replace or clear _closeCallback while it runs. A false answer
        // leaves the dialog open and untouched.
        auto callback = _closeCallback;
        if (!callback()) return;
    }
    // Pinned before the removal, since the pop-up layer may hold the last reference and the event
    // and dispose() still follow.
    auto pin = lifeline().pin();
    platform::ui::PopUpManager::forStage(*onStage).removePopUp(this, false);
    if (stage()) removeFromParent(false);
    dispatchEventWith(EVENT_CLOSE);
    dispose();
}

void DialogPopup::_autoSize()
{
    if (!stage() || !_background || !_content) return;
    // With popupWidth 400 and paddings of 20 on each side, content 300 wide gives 400, and content
    // 500 wide gives 540.
    const double w = atLeast(popupWidth, _content->width() + paddingLeft + paddingRight);
    const double h = _forceSizeByPopupHeight ? popupHeight
                                             : atLeast(popupHeight, _content->height() + paddingTop + paddingBottom);
    application::utils::ScaleUtil::objectStretchDimension(*_background, w, h);
    _center();
}

void DialogPopup::_center()
{
    auto* onStage = stage();
    if (!onStage) return;
    const QRectF bounds = getBounds(this);
    // The divisor sets the share of free height left above the dialog. On a stage 800 high with
    // bounds ending at 400, top gives y 100, center 200 and bottom 400, flush with the lower edge.
    const double d = vAlign == VALIGN_TOP ? 4 : vAlign == VALIGN_BOTTOM ? 1 : 2;
    setPosition(roundHalfUp((onStage->stageWidth() - bounds.right()) / 2),
                roundHalfUp((onStage->stageHeight() - bounds.bottom()) / d));
}

void DialogPopup::_flattenOnNextFrame(platform::display::Sprite* container)
{
    // The target is held as a raw pointer, so the lifeline of the same object is captured with it
    // and checked before use; the container may be gone by the next frame.
    auto life = container ? container->lifeline() : lifeline();
    platform::display::Sprite* target = container ? container : this;
    nextFrame([life, target] {
        if (!life.alive()) return;
        if (!target->isFlattened()) target->flatten();
    });
}

} // namespace screen::popup
