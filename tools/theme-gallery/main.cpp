// Opens the theme gallery in a tablet-sized window: every control the
// theme's factories make, in its states, every label style and the loader,
// with the pictures the build drew next to this program and the app's
// typefaces (drag nothing here; tap the pickers and inputs with the mouse;
// Escape is the back key).
//
// Options:
//   --size=WIDTHxHEIGHT   the stage size (default 1024x768; 2048x1536 for "hd")
//   --view-scale=FACTOR   window pixels per stage unit (0.5 shows "hd" at 1024x768)
//   --raster              draw with the raster engine even where OpenGL exists
//   --screenshot=FILE     write the gallery to a PNG file and quit
#include "platform/core/QtScheduler.h"
#include "platform/display/DisplayWindow.h"
#include "platform/display/Renderer.h"
#include "platform/display/TouchProcessor.h"
#include "platform/runtime/DesktopRuntime.h"
#include "platform/ui/Defaults.h"
#include "platform/ui/NativeTextEditor.h"
#include "screen/theme/ThemeFonts.h"
#include "screen/theme/ThemeGallery.h"
#include "screen/theme/VelmoTheme.h"

#include <QApplication>
#include <QTimer>

#include <string>

int main(int argc, char** argv)
{
    QApplication qtApp(argc, argv);
    QCoreApplication::setApplicationName("kol-theme-gallery");

    bool raster = false;
    QString screenshot;
    int width = 1024, height = 768;
    double viewScale = 1.0;
    for (const std::string& a : platform::launchArguments()) {
        const QString arg = QString::fromStdString(a);
        if (arg == "--raster") {
            raster = true;
        } else if (arg.startsWith("--screenshot=")) {
            screenshot = arg.mid(13);
        } else if (arg.startsWith("--size=")) {
            const QStringList wh = arg.mid(7).split('x');
            if (wh.size() == 2 && wh[0].toInt() > 0 && wh[1].toInt() > 0) {
                width = wh[0].toInt();
                height = wh[1].toInt();
            }
        } else if (arg.startsWith("--view-scale=") && arg.mid(13).toDouble() > 0) {
            viewScale = arg.mid(13).toDouble();
        }
    }

    platform::QtScheduler scheduler;
    platform::DesktopRuntime::Options options;
    options.applicationId = "kol-theme-gallery";
    options.resolutionX = width;
    options.resolutionY = height;
    // The pictures lie next to the program: its folder is the install directory.
    auto runtime = std::make_shared<platform::DesktopRuntime>(options);
    screen::theme::registerThemeFonts();

    platform::display::DisplayWindow::Options windowOptions;
    windowOptions.width = width;
    windowOptions.height = height;
    windowOptions.viewScale = viewScale;
    windowOptions.engine = raster ? platform::display::DisplayWindow::Engine::Raster
                                  : platform::display::DisplayWindow::Engine::Auto;
    platform::display::DisplayWindow window(windowOptions);
    window.setWindowTitle("Theme gallery");

    auto theme = screen::theme::VelmoTheme::create(*window.stage());
    // The theme's editor factory finds no application window here.
    platform::ui::Defaults::setTextEditorFactory(
        [&window] { return std::make_unique<platform::ui::NativeTextEditor>(&window); });
    auto touches = std::make_shared<platform::display::TouchProcessor>(*window.stage());
    touches->attachTo(window);

    screen::theme::ThemeGallery::Parts parts;
    auto onComplete = platform::makeListener([&](platform::Event&) {
        if (parts.root) return;
        parts = screen::theme::ThemeGallery::build(*theme, *window.stage());
        if (screenshot.isEmpty()) return;
        // A few display frames first, so that every control has validated.
        QTimer::singleShot(250, [&] {
            QCoreApplication::exit(platform::display::writeStagePng(*window.stage(), screenshot) ? 0 : 1);
        });
    });
    theme->addEventListener(screen::theme::VelmoTheme::EVENT_COMPLETE, onComplete);

    if (screenshot.isEmpty()) {
        window.show();
        runtime->attachTo(window.windowHandle());
        runtime->setBackAction([&window] { window.close(); });
    }
    const int result = QApplication::exec();
    if (parts.root) parts.root->removeChildren(0, -1, true);
    theme->dispose();
    touches->dispose();
    return result;
}
