/*
 * Stacks dialog elements downwards, with _y as the shared running offset. A subclass first calls
 * _initialize, which settles width and paddings and resets _y, then adds its elements and gaps,
 * and finally passes the last element to fitTo, which sets the height and draws. Headlines, copies
 * and buttons go through addElement, so spacing is worked out in one place.
 */
#include "screen/popup/StandardDialogPopup.h"

#include "app/KolApp.h"
#include "application/utils/ScaleUtil.h"
#include "platform/display/Stage.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "screen/ScreenMath.h"
#include "screen/theme/VelmoTheme.h"

#include <algorithm>
#include <cmath>

namespace screen::popup {

using application::utils::scaled;
using screen::theme::VelmoTheme;

void StandardDialogPopup::_initialize()
{
    // NaN stands for a width that was not given. It has to be settled before _innerWidth is
    // derived, or the NaN would carry over into it.
    if (std::isnan(popupWidth) && stage())
        popupWidth = scaledBy(WIDTH_OF_STAGE, std::max(stage()->stageWidth(), stage()->stageHeight()));
    paddingLeft = paddingRight = paddingTop = scaled(20, scale);
    paddingBottom = scaled(10, scale);
    _forceSizeByPopupHeight = true;
    DialogPopup::_initialize();
    _innerWidth = roundHalfUp(popupWidth - paddingLeft - paddingRight);
    _y = 0;
}

std::string StandardDialogPopup::text(const std::string& key)
{
    auto* app = app::KolApp::instance();
    if (!app) return key;
    return app->getGlobalText(key).value_or(key);
}

void StandardDialogPopup::addElement(const std::shared_ptr<platform::display::DisplayObject>& element, double gap)
{
    element->setY(_y);
    _content->addChild(element);
    // Controls are validated once added, so the height that advances _y is current. A height of
    // 24.4 and a gap of 10 move _y on by 34.
    if (auto* control = dynamic_cast<platform::ui::Control*>(element.get())) control->validate();
    _y += roundHalfUp(element->height() + gap);
}

void StandardDialogPopup::addGap(double gap)
{
    _y += roundHalfUp(gap);
}

std::shared_ptr<platform::ui::Label> StandardDialogPopup::addHeadline(const std::string& headline, double gap)
{
    auto label = std::make_shared<platform::ui::Label>();
    if (auto theme = VelmoTheme::current())
        theme->applyNewFormatOnProperties(label->textProperties(), true, VelmoTheme::FONT_LINO240, scaled(20, scale),
                                          VelmoTheme::COLOR_FONT_GRAY_SMOOTH);
    label->setWidth(_innerWidth);
    label->setText(headline + " ");
    addElement(label, gap);
    return label;
}

std::shared_ptr<platform::ui::Label> StandardDialogPopup::addCopy(const std::string& copy, double gap)
{
    auto label = std::make_shared<platform::ui::Label>();
    if (auto theme = VelmoTheme::current())
        theme->applyNewFormatOnProperties(label->textProperties(), true, VelmoTheme::FONT_ARIAL, scaled(13, scale),
                                          VelmoTheme::COLOR_FONT_GRAY_DARK);
    label->setWidth(_innerWidth);
    label->setText(copy + " ");
    addElement(label, gap);
    return label;
}

std::shared_ptr<platform::ui::Button> StandardDialogPopup::addButton(const std::string& label, double gap)
{
    auto theme = VelmoTheme::current();
    // Without a theme a plain button is used, and the sizing and placing below stay the same.
    auto button = theme ? theme->getButtonBlue() : std::make_shared<platform::ui::Button>();
    const double w = scaledBy(BUTTON_WIDTH, popupWidth);
    button->setWidth(w);
    button->setLabel(" " + label + " ");
    // Centres across the whole dialog, then subtracts the left padding because x counts from the
    // content's edge. A dialog 400 wide with a 295 wide button and padding 20 gives 32.5, rounded
    // up to 33.
    button->setX(roundHalfUp((popupWidth - w) / 2 - paddingLeft));
    addElement(button, gap);
    return button;
}

void StandardDialogPopup::fitTo(const platform::display::DisplayObject& last)
{
    // The element's y counts from the content's top, hence the added top padding. Rounding up
    // keeps a fraction from being cut off: 20 + 150 + 30.5 + 10 gives 211.
    popupHeight = std::ceil(paddingTop + last.y() + last.height() + paddingBottom);
    draw();
}

} // namespace screen::popup
