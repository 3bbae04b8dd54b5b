// Opens one of the screen shell's media popups in a tablet-sized window,
// through the screen root's own routing, with the desktop run configuration
// and the platform's native views (the web view over Qt WebEngine, the video
// player view over Qt Multimedia):
//
//   kol-media-popups video FILE          the video popup (FILE is copied into
//                                         the app's temp folder first)
//   kol-media-popups image FILE          the image popup
//   kol-media-popups webview URL         the web-view popup of a remote page
//   kol-media-popups webview-local FILE  the same for a local HTML file
//   kol-media-popups pdf-online URL      the online document dialog
//   kol-media-popups video-online URL    the online video dialog
//   kol-media-popups preview             the preview-mode dialog
//
// Options before the kind: those of the desktop host
// (platform/host/LaunchOptions.h), for instance --size=2048x1536
// --view-scale=0.5. The storage folder is a temporary one, removed at exit.
#include "app/KolApp.h"
#include "application/core/Application.h"
#include "application/core/Boot.h"
#include "application/core/DisplayWindowStage.h"
#include "kol/BuildSettings.h"
#include "model/base/ModelIntent.h"
#include "model/base/ModelParameter.h"
#include "platform/core/QtScheduler.h"
#include "platform/core/Value.h"
#include "platform/file/FilePath.h"
#include "platform/host/DesktopHost.h"
#include "platform/native/QtNativeViews.h"
#include "platform/net/HttpClient.h"
#include "screen/Dispatcher.h"
#include "screen/Intent.h"
#include "screen/popup/ImagePopup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

int usage()
{
    std::cerr << "usage: kol-media-popups [options] video FILE | image FILE | webview URL | webview-local FILE |\n"
                 "                        pdf-online URL | video-online URL | preview\n";
    return 2;
}

// A copy of a local file in the app's temp folder, which the players may read.
std::string intoTemp(const std::string& file, const std::string& folder)
{
    auto* kol = app::KolApp::instance();
    const QString target = QString::fromStdString(kol->directoryTemp() + "/" + folder + "/") +
                           QFileInfo(QString::fromStdString(file)).fileName();
    QDir().mkpath(QFileInfo(target).path());
    QFile::remove(target);
    if (!QFile::copy(QString::fromStdString(file), target)) return {};
    return target.toStdString();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication qtApp(argc, argv);
    QCoreApplication::setApplicationName("kol-media-popups");

    std::vector<std::string> options;
    std::vector<std::string> words;
    for (const auto& a : platform::launchArguments()) (a.rfind("--", 0) == 0 ? options : words).push_back(a);
    if (words.empty()) return usage();
    const std::string kind = words[0];
    const std::string source = words.size() > 1 ? words[1] : std::string();
    if (kind != "preview" && source.empty()) return usage();

    const auto launch = platform::host::readLaunchOptions(options, std::cerr);
    if (!launch) return 2;
    QTemporaryDir storage;
    platform::host::DesktopHost::Settings settings;
    settings.runtime.applicationId = "kol-media-popups";
    settings.runtime.storageDirectory = storage.path().toStdString();
    settings.windowTitle = "Media popups";
    platform::host::DesktopHost host(*launch, settings);
    platform::net::HttpClient http;
    platform::native::QtNativeViews nativeViews(&host.window());

    auto native = std::make_shared<application::core::DisplayWindowStage>(host.window());
    application::core::Boot boot(native);
    boot.runConfig = platform::Value{
        {"application", {{"background-autoremove-disable", true}}},
        {"configuration", {{"debug", false}, {"custom", {{"preview-key", kol::build::PREVIEW_KEY}}}}},
        {"device", {{"family", "desktop"}, {"type", "desktop"}}}};
    boot.ScreenDispatcher = [] { return std::make_shared<screen::Dispatcher>(); };

    std::shared_ptr<app::KolApp> kol;
    std::shared_ptr<screen::Intent> intent;
    bool opened = false;
    const auto timer = host.scheduler().setInterval(100, [&] {
        auto* app = application::core::Application::instance();
        if (opened || !app || !app->dispatcher() || app->dispatcher()->state() != "run") return;
        opened = true;
        kol = std::make_shared<app::KolApp>();
        auto& root = *std::static_pointer_cast<screen::Dispatcher>(app->dispatcher());
        auto model = std::make_shared<model::base::ModelIntent>();
        model->linkage = "default";
        if (kind == "image") {
            auto popup = std::make_shared<screen::popup::ImagePopup>(source);
            popup->title = QFileInfo(QString::fromStdString(source)).fileName().toStdString();
            root.pushPopup(popup);
            host.started();
            return;
        }
        if (kind == "video") {
            model->type = "video";
            model->source = platform::file::toUrl(intoTemp(source, "media"));
        } else if (kind == "webview-local") {
            model->type = "webview-popup";
            model->source = platform::file::toUrl(intoTemp(source, "media"));
            model->parameters = std::make_shared<model::base::ModelParameterCollection>();
            model->parameters->addParam(std::make_shared<model::base::ModelParameter>("local", std::string("true")));
        } else if (kind == "webview" || kind == "pdf-online" || kind == "video-online") {
            model->type = kind == "webview" ? "webview-popup" : kind;
            model->source = source;
        } else if (kind == "preview") {
            model->type = "mode-toggle-preview";
        } else {
            std::cerr << "kol-media-popups: unknown kind " << kind << "\n";
            QCoreApplication::exit(2);
            return;
        }
        intent = std::make_shared<screen::Intent>(model);
        intent->data->emplace(screen::Intent::DATA_TITLE, kind);
        if (!root.intent(*intent) && kind != "preview") std::cerr << "kol-media-popups: the intent was refused\n";
        host.started();
    });

    const int result = host.exec();
    host.scheduler().cancel(timer);
    if (intent) intent->dispose();
    boot.dispose();
    kol.reset();
    if (auto* k = app::KolApp::instance()) k->dispose();
    return result;
}
