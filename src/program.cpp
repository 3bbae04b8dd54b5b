// The process entry: sets up Qt and the desktop host (scheduler, runtime,
// tablet-sized display window), the HTTP client, the native web and video
// views in that window, and boots the app through
// its entry object, Main.
//
// Launch options: those of the desktop host (platform/host/LaunchOptions.h:
// --size, --view-scale, --dpi, --raster, --screenshot, written once the
// first screen a user sees stands alone: the screen root's "first-screen",
// when the splash has faded over the market screen or the navigator's first
// template). Every argument also reaches the runtime's invocation,
// where a debug build takes "runConfig=NAME" to pick another run configuration.
#include "Main.h"
#include "application/core/Application.h"
#include "application/core/DisplayWindowStage.h"
#include "kol/BuildSettings.h"
#include "screen/Dispatcher.h"
#include "platform/core/Subscriptions.h"
#include "platform/host/DesktopHost.h"
#include "platform/native/QtNativeViews.h"
#include "platform/net/CertificateFile.h"
#include "platform/net/HttpClient.h"
#include "platform/runtime/DesktopRuntime.h"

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
    // The system video player of the desktop is the platform's own, in the
    // window; no video goes to the desktop's default application.
    host.runtime().setVideoPlayer([&nativeViews](const std::string& path) { return nativeViews.playVideo(path); });

    // The entry object listens for the invocation, so it comes first.
    Main entry(std::make_shared<application::core::DisplayWindowStage>(host.window()));
    // The app has started when the screen root of a boot shows its first screen.
    platform::Subscriptions appStart;
    appStart.listen(entry, application::core::Boot::EVENT_BOOT, [&](platform::Event& e) {
        auto* const* app = e.dataAs<application::core::Application*>();
        if (!app || !*app) return;
        application::core::Application* booted = *app;
        appStart.listen(*booted, application::core::Application::EVENT_START, [&, booted](platform::Event&) {
            const auto& root = booted->dispatcher();
            if (!root) return;
            appStart.listen(*root, screen::Dispatcher::EVENT_FIRST_SCREEN, [&](platform::Event&) { host.started(); });
        });
    });
    host.runtime().invoke(platform::launchArguments());

    return host.exec();
}
