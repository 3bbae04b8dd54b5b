#pragma once

namespace screen::theme {

// Registers the app's four typefaces with the font registry under the names
// the theme's formats and the code keyboard use: the thin, medium and bold
// faces (VelmoTheme::FONT_LINO240, FONT_LINO530, FONT_LINO630) and the
// monospaced one (VelmoTheme::FONT_MONOSPACED). The files are those the build
// found on the system. Again after a first call it registers them anew.
// False when a file could not be registered (the others still are).
bool registerThemeFonts();

} // namespace screen::theme
