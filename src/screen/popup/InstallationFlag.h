#pragma once

namespace screen::popup {

// The catalogue dialogs share the app's installation flag: a dialog takes
// it only when nobody holds it, and gives it back on disposal only when it
// took it, so that the market screen or a dialog beneath keeps it.

// Sets the flag when the app object exists and the flag is unset; whether
// this call set it.
bool takeInstallationFlag();
// Clears the flag when the app object still exists.
void giveInstallationFlag();

} // namespace screen::popup
