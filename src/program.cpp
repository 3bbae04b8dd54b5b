// The process entry: sets up Qt and the desktop host (scheduler, runtime,
// tablet-sized display window), the HTTP client, the native web and video
// views in that window, and boots the app through
// its entry object, Main.
//
// Launch options: those of the desktop host (platform/host/LaunchOptions.h:
// --size, --view-scale, --dpi, --raster, --screenshot, written once the app
// has sent "START"). Every argument also reaches the runtime's invocation,
// where a debug build takes "runConfig=NAME" to pick another run configuration.
#include "Main.h"
#include "application/core/Application.h"
#include "application/core/DisplayWindowStage.h"
#include "kol/BuildSettings.h"
#include "platform/core/Subscriptions.h"
#include "platform/host/DesktopHost.h"
#include "platform/native/QtNativeViews.h"
#include "platform/net/CertificateFile.h"
#include "platform/net/HttpClient.h"

#include <QApplication>

#include <exception>
#include <iostream>
#include <memory>

int main(int argc, char** argv)
{
    // The OpenGL canvas and a web view above it share one set of contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication qtApp(argc, argv);
    QCoreApplication::setApplicationName("kol-tablet");
    QCoreApplication::setApplicationVersion(kol::build::APP_VERSION);

    const auto launch = platform::host::readLaunchOptions(platform::launchArguments(), std::cerr);
    if (!launch) return 2;

    platform::host::DesktopHost::Settings settings;
    settings.runtime.applicationId = kol::build::APP_ID;
    settings.runtime.applicationVersion = kol::build::APP_VERSION;
    settings.runtime.debugger = kol::build::DEBUG_BUILD;
    settings.windowTitle = "Catalogue";
    // The entry object stops and restarts rendering on deactivation itself,
    // as its run configuration says.
    settings.stopRenderingOnDeactivate = false;
    platform::host::DesktopHost host(*launch, settings);

    // The app's requests (catalogue, loyalty, pictures) go through the current client.
    platform::net::HttpClient::Options httpOptions;
    try {
        if (*kol::build::EXTRA_CA_FILE)
            httpOptions.extraCaCertificatesPem.push_back(platform::net::readCertificateFile(kol::build::EXTRA_CA_FILE));
    } catch (const std::exception& e) {
        std::cerr << "kol-tablet: " << e.what() << "\n";
        return 1;
    }
    platform::net::HttpClient http(httpOptions);

    // Web pages and videos of the popups show in the window's native-view layer.
    platform::native::QtNativeViews nativeViews(&host.window());

    // The entry object listens for the invocation, so it comes first.
    Main entry(std::make_shared<application::core::DisplayWindowStage>(host.window()));
    // The app has started when the application object of a boot says so.
    platform::Subscriptions appStart;
    appStart.listen(entry, application::core::Boot::EVENT_BOOT, [&](platform::Event& e) {
        auto* const* app = e.dataAs<application::core::Application*>();
        if (!app || !*app) return;
        appStart.listen(**app, application::core::Application::EVENT_START, [&](platform::Event&) { host.started(); });
    });
    host.runtime().invoke(platform::launchArguments());

    return host.exec();
}
