// The process entry: sets up Qt, the UI-thread scheduler, the HTTP client,
// the desktop runtime and the tablet-sized display window, and boots the app
// through its entry object, Main.
//
// Launch options (every argument also reaches the runtime's invocation, where
// a debug build takes "runConfig=NAME" to pick another run configuration):
//   --size=WIDTHxHEIGHT   the stage size (default 1024x768; 2048x1536 for "hd")
//   --view-scale=FACTOR   window pixels per stage unit (0.5 shows "hd" at 1024x768)
//   --dpi=DOTS            the screen density the runtime reports (default 132)
//   --raster              draw with the raster engine even where OpenGL exists
//   --screenshot=FILE     write the stage to a PNG file once the app has started, and quit
#include "Main.h"
#include "application/core/Application.h"
#include "application/core/DisplayWindowStage.h"
#include "application/screen/Dispatcher.h"
#include "kol/BuildSettings.h"
#include "platform/runtime/DesktopRuntime.h"
#include "platform/core/QtScheduler.h"
#include "platform/display/DisplayWindow.h"
#include "platform/display/Renderer.h"
#include "platform/net/HttpClient.h"

#include <QApplication>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

namespace {

struct LaunchOptions {
    int width = 1024;
    int height = 768;
    double viewScale = 1.0;
    double dpi = 132;
    bool raster = false;
    QString screenshot;
};

LaunchOptions readLaunchOptions(const std::vector<std::string>& args)
{
    LaunchOptions o;
    for (const std::string& a : args) {
        const QString arg = QString::fromStdString(a);
        if (arg.startsWith("--size=")) {
            const QStringList wh = arg.mid(7).split('x');
            bool okW = false, okH = false;
            const int w = wh.value(0).toInt(&okW), h = wh.value(1).toInt(&okH);
            if (wh.size() == 2 && okW && okH && w > 0 && h > 0) {
                o.width = w;
                o.height = h;
            }
        } else if (arg.startsWith("--view-scale=")) {
            const double v = arg.mid(13).toDouble();
            if (v > 0) o.viewScale = v;
        } else if (arg.startsWith("--dpi=")) {
            const double v = arg.mid(6).toDouble();
            if (v > 0) o.dpi = v;
        } else if (arg.startsWith("--screenshot=")) {
            o.screenshot = arg.mid(13);
        } else if (arg == "--raster") {
            o.raster = true;
        }
    }
    return o;
}

// Whether the app has started: the screen root runs.
bool started()
{
    auto* app = application::core::Application::instance();
    return app && app->dispatcher() && app->dispatcher()->state() == application::screen::Dispatcher::STATE_RUN;
}

} // namespace

int main(int argc, char** argv)
{
    // The OpenGL canvas and a web view above it share one set of contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication qtApp(argc, argv);
    QCoreApplication::setApplicationName("kol-tablet");
    QCoreApplication::setApplicationVersion(kol::build::APP_VERSION);

    const LaunchOptions launch = readLaunchOptions(platform::launchArguments());

    platform::QtScheduler scheduler;
    // The app's requests (catalogue, loyalty, pictures) go through the current client.
    platform::net::HttpClient http;
    platform::DesktopRuntime::Options options;
    options.applicationId = kol::build::APP_ID;
    options.applicationVersion = kol::build::APP_VERSION;
    options.debugger = kol::build::DEBUG_BUILD;
    options.resolutionX = launch.width;
    options.resolutionY = launch.height;
    options.dpi = launch.dpi;
    auto runtime = std::make_shared<platform::DesktopRuntime>(options);

    platform::display::DisplayWindow::Options windowOptions;
    windowOptions.width = launch.width;
    windowOptions.height = launch.height;
    windowOptions.viewScale = launch.viewScale;
    windowOptions.engine = launch.raster ? platform::display::DisplayWindow::Engine::Raster
                                         : platform::display::DisplayWindow::Engine::Auto;
    // The entry object stops and restarts rendering on deactivation itself,
    // as its run configuration says.
    windowOptions.stopRenderingOnDeactivate = false;
    platform::display::DisplayWindow window(windowOptions);
    window.setWindowTitle("Catalogue");

    // The entry object listens for the invocation, so it comes first.
    Main entry(std::make_shared<application::core::DisplayWindowStage>(window));
    runtime->invoke(platform::launchArguments());

    window.show();
    runtime->attachTo(window.windowHandle());
    runtime->setBackAction([&window] { window.close(); });

    QTimer screenshot;
    if (!launch.screenshot.isEmpty()) {
        QObject::connect(&screenshot, &QTimer::timeout, [&] {
            if (!started()) return;
            screenshot.stop();
            const bool written = platform::display::writeStagePng(*window.stage(), launch.screenshot, launch.viewScale);
            QCoreApplication::exit(written ? 0 : 1);
        });
        screenshot.start(20);
    }

    return QApplication::exec();
}
