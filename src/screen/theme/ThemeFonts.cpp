/*
 * Pairs the four typeface names of the theme with font files fixed at build time and registers
 * each pair with the shared font registry.
 */
#include "screen/theme/ThemeFonts.h"

#include "platform/display/FontRegistry.h"
#include "screen/theme/VelmoTheme.h"

#include <QtDebug>

namespace screen::theme {

bool registerThemeFonts()
{
    // The paths come from the build (the system's font package).
    const std::pair<const char*, const char*> fonts[] = {
        {VelmoTheme::FONT_LINO240, KOL_FONT_FILE_THIN},
        {VelmoTheme::FONT_LINO530, KOL_FONT_FILE_MEDIUM},
        {VelmoTheme::FONT_LINO630, KOL_FONT_FILE_BOLD},
        {VelmoTheme::FONT_MONOSPACED, KOL_FONT_FILE_MONOSPACED},
    };
    bool all = true;
    auto& registry = platform::display::FontRegistry::instance();
    for (const auto& [name, file] : fonts) {
        if (!registry.registerFont(name, file)) {
            qWarning("Typeface not registered: %s (%s)", name, file);
            // The loop goes on after a failure, so one bad file does not keep the remaining faces
            // out.
            all = false;
        }
    }
    return all;
}

} // namespace screen::theme
