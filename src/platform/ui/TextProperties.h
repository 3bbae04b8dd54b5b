#pragma once

#include "platform/display/TextFormat.h"

namespace platform::ui {

// How a control's text renderer sets its text: the format, word wrap, and
// whether the text is meant to be drawn with embedded glyphs (the fonts the
// app embeds; the registry finds them by name either way, so the flag only
// records the look's choice).
struct TextRendererProperties {
    display::TextFormat textFormat;
    bool wordWrap = false;
    bool embedFonts = false;

    bool operator==(const TextRendererProperties&) const = default;
};

} // namespace platform::ui
