/*
 * Supplies building blocks for popups: a centred loader, an error label and its text, a dialog
 * width and global text lookup. Theme, application and stage are looked up at call time, and an
 * absent one yields null, the key itself, false or NaN.
 */
#include "screen/popup/PopupViews.h"

#include "app/KolApp.h"
#include "application/core/Application.h"
#include "application/core/Configuration.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Stage.h"
#include "platform/ui/Label.h"
#include "screen/ScreenMath.h"
#include "screen/theme/VelmoTheme.h"

#include <algorithm>
#include <limits>

namespace screen::popup {

using screen::theme::VelmoTheme;

std::shared_ptr<platform::display::MovieClip> makeCentredLoader(double areaWidth, double areaHeight)
{
    auto theme = VelmoTheme::current();
    if (!theme) return nullptr;
    auto loader = theme->getLoaderAnimation();
    // Scaled before it is measured, so the centring uses the displayed size: a loader 200 wide in
    // an area of 1000 gets x 400.
    loader->setScale(theme->scale());
    loader->setPosition(roundHalfUp((areaWidth - loader->width()) / 2), roundHalfUp((areaHeight - loader->height()) / 2));
    return loader;
}

double dialogWidthOfStage(const platform::display::Stage* stage)
{
    if (!stage) {
        auto* app = application::core::Application::instance();
        stage = app ? app->stage() : nullptr;
    }
    if (!stage) return std::numeric_limits<double>::quiet_NaN();
    // Taking the longer side gives the same width in portrait and landscape: 1024 x 768 and 768 x
    // 1024 both give 378.88, rounded to 379.
    return roundHalfUp(std::max(stage->stageWidth(), stage->stageHeight()) * 0.37);
}

bool debugBuild()
{
    auto* app = application::core::Application::instance();
    return app && app->configuration() && app->configuration()->debug;
}

std::string globalText(const std::string& key)
{
    auto* kol = app::KolApp::instance();
    if (!kol) return key;
    return kol->getGlobalText(key).value_or(key);
}

std::string errorText(const std::string& key, const std::string& extraKey, const std::string& debugLine)
{
    std::string text = " " + globalText(key) + " ";
    if (!extraKey.empty()) text += "\n" + globalText(extraKey);
    if (!debugLine.empty() && debugBuild()) text += "\n" + debugLine;
    return text;
}

std::shared_ptr<platform::ui::Label> makeErrorLabel(double areaWidth, const std::string& text)
{
    auto theme = VelmoTheme::current();
    if (!theme) return nullptr;
    auto label = theme->getLabelContentBold(true);
    label->setWidth(areaWidth);
    label->setText(text);
    return label;
}

void centreVertically(platform::ui::Label& label, double areaHeight)
{
    // Without validating first, the height could predate the latest text or width.
    label.validate();
    label.setY(roundHalfUp((areaHeight - label.height()) / 2));
}

} // namespace screen::popup
