// Opens the component gallery of the UI set in a tablet-sized window: every
// control in its states, with placeholder skins, to look at and to try with
// the mouse (drag the list and the scroller; Escape is the back key).
//
// Options: those of the desktop host (platform/host/LaunchOptions.h), for
// instance --raster for the raster engine, or --screenshot=FILE to write the
// gallery to a PNG file once its controls are drawn, and quit.
#include "platform/core/QtScheduler.h"
#include "platform/display/DisplayWindow.h"
#include "platform/display/TouchProcessor.h"
#include "platform/host/DesktopHost.h"
#include "ui-gallery/ComponentGallery.h"

#include <QApplication>

#include <iostream>
#include <memory>

int main(int argc, char** argv)
{
    QApplication qtApp(argc, argv);
    QCoreApplication::setApplicationName("kol-ui-gallery");

    const auto launch = platform::host::readLaunchOptions(platform::launchArguments(), std::cerr);
    if (!launch) return 2;
    platform::host::DesktopHost::Settings settings;
    settings.runtime.applicationId = "kol-ui-gallery";
    settings.windowTitle = "UI gallery";
    platform::host::DesktopHost host(*launch, settings);

    auto& stage = *host.window().stage();
    auto touches = std::make_shared<platform::display::TouchProcessor>(stage);
    touches->attachTo(host.window());
    auto parts = uigallery::ComponentGallery::build(stage);
    // Ready at the first display frame: the controls validate at its start.
    host.scheduler().nextFrame([&host] { host.started(); });

    const int result = host.exec();
    touches->dispose();
    return result;
}
