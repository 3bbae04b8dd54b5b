// Opens the theme gallery in a tablet-sized window: every control the
// theme's factories make, in its states, every label style and the loader,
// with the pictures the build drew next to this program and the app's
// typefaces (try the buttons, pickers and inputs with the mouse; Escape is
// the back key).
//
// Options: those of the desktop host (platform/host/LaunchOptions.h), for
// instance --size=2048x1536 --view-scale=0.5 for the "hd" pictures, --raster
// for the raster engine, or --screenshot=FILE to write the gallery to a PNG
// file once its controls are drawn, and quit.
#include "platform/core/QtScheduler.h"
#include "platform/display/DisplayWindow.h"
#include "platform/display/TouchProcessor.h"
#include "platform/host/DesktopHost.h"
#include "platform/ui/Defaults.h"
#include "screen/theme/ThemeFonts.h"
#include "screen/theme/VelmoTheme.h"
#include "theme-gallery/ThemeGallery.h"

#include <QApplication>

#include <iostream>
#include <memory>

int main(int argc, char** argv)
{
    QApplication qtApp(argc, argv);
    QCoreApplication::setApplicationName("kol-theme-gallery");

    const auto launch = platform::host::readLaunchOptions(platform::launchArguments(), std::cerr);
    if (!launch) return 2;
    platform::host::DesktopHost::Settings settings;
    settings.runtime.applicationId = "kol-theme-gallery";
    settings.windowTitle = "Theme gallery";
    // The pictures lie next to the program: its folder is the install directory.
    platform::host::DesktopHost host(*launch, settings);
    screen::theme::registerThemeFonts();

    auto& stage = *host.window().stage();
    // The host's editors (over its window) stay: the theme looks for the
    // application's window, and there is no application here.
    const auto editors = platform::ui::Defaults::textEditorFactory();
    auto theme = screen::theme::VelmoTheme::create(stage);
    platform::ui::Defaults::setTextEditorFactory(editors);
    auto touches = std::make_shared<platform::display::TouchProcessor>(stage);
    touches->attachTo(host.window());

    themegallery::ThemeGallery::Parts parts;
    theme->addEventListener(screen::theme::VelmoTheme::EVENT_COMPLETE, platform::makeListener([&](platform::Event&) {
                                if (parts.root) return;
                                parts = themegallery::ThemeGallery::build(*theme, stage);
                                // Ready a few frames later: the controls validate and the
                                // preset input lays its button over itself.
                                host.scheduler().setTimeout(100, [&host] { host.started(); });
                            }));

    const int result = host.exec();
    if (parts.root) parts.root->removeChildren(0, -1, true);
    theme->dispose();
    touches->dispose();
    return result;
}
