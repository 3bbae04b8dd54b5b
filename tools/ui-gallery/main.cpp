// Opens the component gallery of the UI set in a tablet-sized window: every
// control in its states, with placeholder skins, to look at and to try with
// the mouse (drag the list and the scroller; Escape is the back key).
//
// Options:
//   --raster              draw with the raster engine even where OpenGL exists
//   --screenshot=FILE     write the gallery to a PNG file and quit
#include "platform/runtime/DesktopRuntime.h"
#include "platform/core/QtScheduler.h"
#include "platform/display/DisplayWindow.h"
#include "platform/display/Renderer.h"
#include "platform/display/TouchProcessor.h"
#include "platform/ui/ComponentGallery.h"
#include "platform/ui/Control.h"
#include "platform/ui/Defaults.h"
#include "platform/ui/NativeTextEditor.h"

#include <QApplication>

#include <string>

int main(int argc, char** argv)
{
    QApplication qtApp(argc, argv);
    QCoreApplication::setApplicationName("kol-ui-gallery");

    bool raster = false;
    QString screenshot;
    for (const std::string& a : platform::launchArguments()) {
        const QString arg = QString::fromStdString(a);
        if (arg == "--raster") raster = true;
        else if (arg.startsWith("--screenshot=")) screenshot = arg.mid(13);
    }

    platform::QtScheduler scheduler;
    platform::DesktopRuntime::Options options;
    options.applicationId = "kol-ui-gallery";
    auto runtime = std::make_shared<platform::DesktopRuntime>(options);

    platform::display::DisplayWindow::Options windowOptions;
    windowOptions.engine = raster ? platform::display::DisplayWindow::Engine::Raster
                                  : platform::display::DisplayWindow::Engine::Auto;
    platform::display::DisplayWindow window(windowOptions);
    window.setWindowTitle("UI gallery");

    // Text inputs edit in native line edits over this window.
    platform::ui::Defaults::setTextEditorFactory(
        [&window] { return std::make_unique<platform::ui::NativeTextEditor>(&window); });
    auto touches = std::make_shared<platform::display::TouchProcessor>(*window.stage());
    touches->attachTo(window);
    auto parts = platform::ui::ComponentGallery::build(*window.stage());

    if (!screenshot.isEmpty()) {
        for (auto& c : parts.root->children())
            if (auto* control = dynamic_cast<platform::ui::Control*>(c.get())) control->validate();
        return platform::display::writeStagePng(*window.stage(), screenshot) ? 0 : 1;
    }

    window.show();
    runtime->attachTo(window.windowHandle());
    runtime->setBackAction([&window] { window.close(); });
    const int result = QApplication::exec();
    touches->dispose();
    return result;
}
