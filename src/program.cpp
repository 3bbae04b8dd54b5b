// The process entry: sets up Qt, the UI-thread scheduler and the desktop
// runtime, and opens the tablet-sized window.
#include "kol/BuildSettings.h"
#include "platform/core/DesktopRuntime.h"
#include "platform/core/QtScheduler.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication qtApp(argc, argv);
    QCoreApplication::setApplicationName("kol-tablet");
    QCoreApplication::setApplicationVersion(kol::build::APP_VERSION);

    platform::QtScheduler scheduler;
    platform::DesktopRuntime::Options options;
    options.applicationId = kol::build::APP_ID;
    options.applicationVersion = kol::build::APP_VERSION;
    options.debugger = kol::build::DEBUG_BUILD;
    auto runtime = std::make_shared<platform::DesktopRuntime>(options);
    runtime->invoke(platform::launchArguments());

    QWidget window;
    window.setWindowTitle("Catalogue");
    window.setFixedSize(options.resolutionX, options.resolutionY);
    window.setStyleSheet("background: black;");
    window.show();
    runtime->attachTo(window.windowHandle());
    runtime->setBackAction([&window] { window.close(); });

    return QApplication::exec();
}
