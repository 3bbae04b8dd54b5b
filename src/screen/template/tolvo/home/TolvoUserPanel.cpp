/*
 * Draws the account's name and optional company beside an icon, from top to bottom, and fits the
 * panel to the result. build() runs once, on the first arrival on the stage, and reads the account
 * only then; later account changes do not reach the labels. The shadow, icon and bottom line are
 * held only as children, while the parts with getters are also kept in fields.
 */
#include "screen/template/tolvo/home/TolvoUserPanel.h"

#include "app/tolvo/Tolvo.h"
#include "application/utils/ScaleUtil.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/ui/Label.h"
#include "screen/ScreenMath.h"
#include "screen/template/tolvo/TolvoScreenSupport.h"
#include "screen/theme/VelmoTheme.h"

#include <algorithm>

namespace screen::tmpl::tolvo {

using application::utils::scaled;
using screen::theme::VelmoTheme;

// The height argument is unused, because the content decides how tall the panel becomes.
TolvoUserPanel::TolvoUserPanel(double width, double, double scale) : _width(width), _scale(scale)
{
    _initListener = platform::makeListener([this](platform::Event& e) {
        if (e.target() != this) return;
        removeEventListener(EVENT_ADDED_TO_STAGE, _initListener);
        build();
    });
    addEventListener(EVENT_ADDED_TO_STAGE, _initListener);
}

void TolvoUserPanel::build()
{
    auto theme = VelmoTheme::current();
    auto t = programme();
    if (!theme) return;
    const double s = _scale;
    const double ds = theme->definitionScale();
    // Added first to lie behind everything else, with a placeholder height of 1 until the texts
    // have been measured.
    _background = std::make_shared<platform::display::Quad>(_width, 1, BACKGROUND);
    addChild(_background);
    auto shadow = theme->getShadowSeparator();
    shadow->setScale(ds);
    // Never past the column, over the history beside it.
    if (shadow->width() > _width) shadow->setWidth(_width);
    shadow->setTouchable(false);
    addChild(shadow);
    auto icon = theme->getBlockImageTolvoIconUser();
    icon->setScale(ds);
    icon->setPosition(scaled(18, s), scaled(28, s));
    icon->setTouchable(false);
    addChild(icon);

    const double x = roundHalfUp(icon->x() + icon->width() + 12 * s);
    // The text gets what remains right of the icon, less an 18 pixel margin, and never a negative
    // width. With an icon from 18 to 58, s 1 and a panel of 300, x is 70 and the width 212.
    const double width = std::max(0.0, _width - x - scaled(18, s));
    const auto user = t ? t->user() : nullptr;
    _name = theme->getLabelContentBold();
    _name->setTouchable(false);
    _name->setPosition(x, icon->y());
    _name->setWidth(width);
    _name->setText((user ? user->getFullQualifiedName() : std::string("Anonymous")) + " ");
    addChild(_name);
    _name->validate();
    double textBottom = _name->y() + _name->height();
    // An absent or empty company creates no label, so companyLabel() stays null and the name alone
    // sets the text's bottom.
    if (user && user->company && !user->company->empty()) {
        _company = theme->getLabelContentRegular();
        _company->setTouchable(false);
        _company->setPosition(x, roundHalfUp(textBottom));
        _company->setWidth(width);
        _company->setMaxHeight(scaled(150, s));
        _company->setText(*user->company + " ");
        addChild(_company);
        _company->validate();
        textBottom = _company->y() + _company->height();
    }
    // The lower of text and icon decides, plus 20 of padding: a text ending at 72 beside an icon
    // ending at 68 gives 92 at s 1. The line then lies just below the background.
    const double height = roundHalfUp(std::max(textBottom, icon->y() + icon->height()) + 20 * s);
    _background->setHeight(height);
    auto line = std::make_shared<platform::display::Quad>(_width, std::max(1.0, double(scaled(1, s))), LINE_COLOUR);
    line->setY(height);
    addChild(line);
}

void TolvoUserPanel::dispose()
{
    _background.reset();
    _name.reset();
    _company.reset();
    Sprite::dispose();
}

} // namespace screen::tmpl::tolvo
