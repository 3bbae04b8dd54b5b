/*
 * Free functions that build and refresh market labels, fetch the loader clip, format download
 * sizes and look up app texts. Missing surroundings are handled differently: without a theme a
 * label is still made, and without an app the key itself comes back, but the loader animation
 * throws.
 */
#include "screen/component/market/MarketText.h"

#include "app/KolApp.h"
#include "application/utils/Helper.h"
#include "platform/display/MovieClip.h"
#include "platform/ui/Label.h"
#include "screen/theme/VelmoTheme.h"

#include <cmath>
#include <stdexcept>

namespace screen::component::market {

using application::utils::Helper;

std::shared_ptr<platform::ui::Label> makeLabel(const LabelStyle& style, const std::string& text,
                                               std::optional<double> width)
{
    auto label = std::make_shared<platform::ui::Label>();
    if (auto theme = screen::theme::VelmoTheme::current()) {
        theme->applyNewFormatOnProperties(label->textProperties(), style.wordWrap, style.font, style.size,
                                          style.colour, style.bold, std::nullopt, style.align, std::nullopt,
                                          style.language);
    } else {
        // Without a theme only the wrapping of the style takes effect; its font, size, colour and
        // alignment are not applied.
        label->setWordWrap(style.wordWrap);
    }
    // The width goes in before validate(), so that wrapped text is measured against it.
    if (width) label->setWidth(*width);
    label->setText(text);
    label->validate();
    return label;
}

void setLabelText(platform::ui::Label& label, const std::string& text)
{
    label.setText(text);
    label.validate();
}

std::shared_ptr<platform::display::MovieClip> loaderAnimation(double scale)
{
    auto theme = screen::theme::VelmoTheme::current();
    if (!theme) throw std::logic_error("The loader animation needs the theme");
    auto clip = theme->getLoaderAnimation();
    clip->setScale(scale);
    return clip;
}

std::string formatDownloadSize(double bytes, unsigned decimals)
{
    std::string text = Helper::getHumanReadableFilzesize(bytes, decimals, Helper::UNIT_MEGABYTE);
    // A tiny size can round to zero: with one decimal, "0.0 MB" becomes "0.1 MB". With decimals 0
    // the second pattern would be "0. MB", so the plain "0 MB" test is the one that catches that
    // case.
    if (bytes > 0 && (text == "0 MB" || text == "0." + std::string(decimals, '0') + " MB")) text = "0.1 MB";
    return text;
}

std::string globalText(const std::string& key, const std::optional<std::string>& language)
{
    auto* app = app::KolApp::instance();
    if (!app) return key;
    return app->getGlobalText(key, false, language).value_or(key);
}

} // namespace screen::component::market
