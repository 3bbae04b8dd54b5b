/*
 * Turns one boolean on the app object into a non-blocking claim: a second taker is refused until
 * it is cleared.
 */
#include "screen/popup/InstallationFlag.h"

#include "app/KolApp.h"

namespace screen::popup {

bool takeInstallationFlag()
{
    auto* app = app::KolApp::instance();
    if (!app || app->installationContext) return false;
    app->installationContext = true;
    return true;
}

void giveInstallationFlag()
{
    if (auto* app = app::KolApp::instance()) app->installationContext = false;
}

} // namespace screen::popup
