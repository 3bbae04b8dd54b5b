#pragma once

#include <cstdint>
#include <string>

namespace platform::display {

enum class TextAlign { Left, Center, Right };

// How a text is set: font, size, colour, weight, slant, underline, alignment
// and leading.
//
// `font` is a font name or a comma-separated list of them tried in order
// ("Arial,_sans,_serif"): a name registered with the FontRegistry (an
// embedded font), an installed family, or one of the generic families
// "_sans", "_serif" and "_typewriter".
struct TextFormat {
    std::string font = "_sans";
    // In whole pixels.
    int size = 12;
    // 0xRRGGBB.
    std::uint32_t color = 0x000000;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    TextAlign align = TextAlign::Left;
    // Extra space between two lines, in pixels.
    double leading = 0;

    bool operator==(const TextFormat&) const = default;
};

} // namespace platform::display
