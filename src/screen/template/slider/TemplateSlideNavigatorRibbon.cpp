/*
 * Builds a strip with a rotated title when it first reaches the stage and turns a tap on it into a
 * triggered event. Until then it has no children and reports a width of 0, so a layout that needs
 * real widths has to wait for the stage add. The height is fixed at construction, while the width
 * follows from how many lines the title needs.
 */
#include "screen/template/slider/TemplateSlideNavigatorRibbon.h"

#include "application/utils/ScaleUtil.h"
#include "platform/core/Subscriptions.h"
#include "platform/display/Quad.h"
#include "platform/display/TapGesture.h"
#include "platform/ui/Label.h"
#include "screen/ScreenMath.h"
#include "screen/template/content/BlockKit.h"
#include "screen/template/content/BlockParts.h"
#include "screen/theme/VelmoTheme.h"

#include <numbers>

namespace screen::tmpl::slider {

using theme::VelmoTheme;

TemplateSlideNavigatorRibbon::TemplateSlideNavigatorRibbon(std::string title, double height)
    : text(std::move(title)), ribbonHeight(roundHalfUp(height))
{
    addEventListener(EVENT_ADDED_TO_STAGE, platform::makeListener(platform::guarded(*this, [this](platform::Event&) {
                         // A ribbon can reach the stage more than once. The flag keeps it from
                         // building a second label, strip and tap.
                         if (!_initialized) _initialize();
                     })));
}

TemplateSlideNavigatorRibbon::~TemplateSlideNavigatorRibbon() = default;

double TemplateSlideNavigatorRibbon::ribbonWidth() const
{
    return _background ? _background->width() : 0;
}

void TemplateSlideNavigatorRibbon::_initialize()
{
    _initialized = true;
    auto theme = VelmoTheme::current();
    const double s = theme ? theme->scale() : 1;

    _label = std::make_shared<platform::ui::Label>();
    if (theme) {
        // No named dark grey for ribbons: the theme's dark text grey.
        theme->applyNewFormatOnProperties(_label->textProperties(), true, VelmoTheme::FONT_LINO530,
                                          application::utils::scaled(16, s), VelmoTheme::COLOR_FONT_GRAY_DARK,
                                          std::nullopt, std::nullopt, platform::display::TextAlign::Center);
    }
    _label->setWordWrap(true);
    // Before rotation, the label's width runs along the strip's height, so long titles wrap at the
    // ribbon height and extra lines make the strip wider.
    _label->setWidth(ribbonHeight);
    _label->setText(" " + text + " ");
    _label->setX(scaledBy(10, s));
    // The quarter turn goes counterclockwise around the label's origin, so starting at the bottom
    // edge makes the text run upwards and its lines stack to the right.
    _label->setY(ribbonHeight);
    _label->setRotation(-std::numbers::pi / 2);
    // The height read below is only settled after validation.
    _label->validate();

    // The label's own, unrotated height is the strip's text height.
    _background = std::make_shared<platform::display::Quad>(roundHalfUp(2 * _label->x() + _label->actualHeight()),
                                                            ribbonHeight, VelmoTheme::COLOR_WHITE);
    _background->setAlpha(0.5);
    // Added before the label, so the title is drawn on top of it.
    addChild(_background);
    addChild(_label);

    _tap = content::makeTap(*this, platform::guarded(*this, [this] { dispatchEventWith(EVENT_TRIGGERED); }));
    nextFrame([this] { flatten(); });
}

void TemplateSlideNavigatorRibbon::dispose()
{
    content::parts::dropTap(_tap);
    _label.reset();
    // From here on ribbonWidth answers 0 again.
    _background.reset();
    Sprite::dispose();
}

} // namespace screen::tmpl::slider
