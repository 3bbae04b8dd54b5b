/*
 * Builds a dialog around a device number that is read once, in the constructor, and refuses to
 * exist without a valid token. _initialize() then lays out the headline, a line shared by two
 * labels, and the close button, moving the running position _y down as it goes. The public texts
 * are read during that step, so they have to be set before it.
 */
#include "screen/popup/tolvo/DeviceInfoPopup.h"

#include "app/KolApp.h"
#include "app/tolvo/Tolvo.h"
#include "application/utils/ScaleUtil.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "screen/ScreenMath.h"
#include "screen/popup/tolvo/TolvoTexts.h"
#include "screen/theme/VelmoTheme.h"

#include <algorithm>
#include <stdexcept>

namespace screen::popup::tolvo {

using application::utils::scaled;
using screen::theme::VelmoTheme;

DeviceInfoPopup::DeviceInfoPopup(double width, double height, double scale)
    : StandardDialogPopup(width, height, scale)
{
    auto* kol = app::KolApp::instance();
    auto programme = kol ? kol->tolvo() : nullptr;
    auto token = programme ? programme->token() : nullptr;
    if (!token || !token->valid()) throw std::logic_error(REFUSAL);
    // Copied here, so the layout no longer depends on the token; a token without a number gives an
    // empty string.
    _deviceNumber = token->deviceNumber.value_or(std::string());
}

std::shared_ptr<platform::ui::Label> DeviceInfoPopup::label(const std::string& font, int size, bool bold) const
{
    auto l = std::make_shared<platform::ui::Label>();
    if (auto theme = VelmoTheme::current())
        theme->applyNewFormatOnProperties(l->textProperties(), true, font, scaled(size, scale), TEXT_COLOUR, bold,
                                          std::nullopt, std::nullopt, std::nullopt, tolvoLanguage());
    return l;
}

void DeviceInfoPopup::_initialize()
{
    StandardDialogPopup::_initialize();

    _headline = label(VelmoTheme::FONT_LINO240, 20, false);
    _headline->setWidth(_innerWidth);
    _headline->setText((headline.empty() ? std::string(DEFAULT_HEADLINE) : headline) + " ");
    addElement(_headline, scaled(5, scale));

    _copy = label(VelmoTheme::FONT_ARIAL, 13, false);
    _copy->setWidth(_innerWidth);
    _copy->setText((copy.empty() ? std::string(DEFAULT_COPY) : copy) + " ");
    // Two labels share this line, so both are placed at _y by hand and _y moves on only after the
    // second.
    _copy->setY(_y);
    _content->addChild(_copy);
    // The text width is measured at the full inner width first. With 300 available and a text of
    // 95, the copy shrinks to 105 and the number gets the remaining 195.
    _copy->validate();
    // The copy keeps the width of its text, the number follows on its line.
    _copy->setWidth(std::min(_innerWidth, roundHalfUp(_copy->textWidth() + scaled(10, scale))));
    _copy->validate();

    _number = label(VelmoTheme::FONT_ARIAL, 13, true);
    _number->setX(_copy->width());
    _number->setY(_y);
    _number->setWidth(std::max(0.0, _innerWidth - _copy->width()));
    _number->setText(_deviceNumber + " ");
    _content->addChild(_number);
    _number->validate();

    // The taller of the two labels sets the height of the line.
    _y = roundHalfUp(_y + std::max(_copy->height(), _number->height()));
    addGap(scaled(20, scale));

    auto* kol = app::KolApp::instance();
    const std::string closeText =
        kol ? kol->getGlobalText("dialogue-button-close").value_or("Close") : std::string("Close");
    _button = addButton(closeText, 0);
    _button->addEventListener(platform::ui::Button::EVENT_TRIGGERED,
                              platform::makeListener(platform::guarded(*this, [this](platform::Event&) { close(); })));
    fitTo(*_button);
}

} // namespace screen::popup::tolvo
