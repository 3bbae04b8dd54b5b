#pragma once

#include "platform/display/TextFormat.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform::display {
class MovieClip;
}
namespace platform::ui {
class Label;
}

namespace screen::component::market {

// How one label of the market screen and the catalogue dialogs is set: the
// theme's font at a design size already scaled, in the language's face.
struct LabelStyle {
    LabelStyle(std::string font, int size, std::uint32_t colour, bool bold = false)
        : font(std::move(font)), size(size), colour(colour), bold(bold)
    {
    }

    std::string font;
    int size = 13;
    std::uint32_t colour = 0x797979;
    bool bold = false;
    platform::display::TextAlign align = platform::display::TextAlign::Left;
    bool wordWrap = true;
    std::optional<std::string> language;
};

// A label in that style, `width` wide (none: as wide as its text), showing
// `text`, measured.
std::shared_ptr<platform::ui::Label> makeLabel(const LabelStyle& style, const std::string& text,
                                               std::optional<double> width = std::nullopt);
// Sets the text and measures again.
void setLabelText(platform::ui::Label& label, const std::string& text);

// The theme's loader animation at `scale`; std::logic_error without a theme.
std::shared_ptr<platform::display::MovieClip> loaderAnimation(double scale);

// A download size in megabytes at least (1024-based; GB from 1 GiB, TB
// beyond), with `decimals` places; "0 MB" for a size that is not a number.
// A size above zero never reads as nothing: "0 MB", "0.0 MB" or "0.00 MB"
// become "0.1 MB".
std::string formatDownloadSize(double bytes, unsigned decimals = 1);

// The app text of the key, in the language first when given; the key when
// there is none.
std::string globalText(const std::string& key, const std::optional<std::string>& language = std::nullopt);

} // namespace screen::component::market
