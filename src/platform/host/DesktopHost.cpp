/*
 * Builds the desktop process from the launch options and takes it down again in a fixed order. The
 * constructor makes the scheduler, the runtime and the window, then hooks text editing and Back to
 * that window. A screenshot run ends through a stored status: started() may come before or during
 * exec(), and the status serves both cases.
 */
#include "platform/host/DesktopHost.h"

#include "platform/core/QtScheduler.h"
#include "platform/display/DisplayWindow.h"
#include "platform/display/Renderer.h"
#include "platform/ui/NativeTextEditor.h"

#include <QApplication>
#include <QString>

namespace platform::host {

DesktopHost::DesktopHost(const LaunchOptions& launch, const Settings& settings)
    : _launch(launch), _scheduler(std::make_unique<QtScheduler>())
{
    DesktopRuntime::Options runtime = settings.runtime;
    // The launch options override whatever size and density the settings carried.
    runtime.resolutionX = launch.width;
    runtime.resolutionY = launch.height;
    runtime.dpi = launch.dpi;
    _runtime = std::make_shared<DesktopRuntime>(runtime);

    display::DisplayWindow::Options window;
    window.width = launch.width;
    window.height = launch.height;
    window.viewScale = launch.viewScale;
    window.engine = launch.raster ? display::DisplayWindow::Engine::Raster : display::DisplayWindow::Engine::Auto;
    window.stopRenderingOnDeactivate = settings.stopRenderingOnDeactivate;
    _window = std::make_unique<display::DisplayWindow>(window);
    _window->setWindowTitle(QString::fromStdString(settings.windowTitle));

    // Kept so that the destructor can put it back.
    _previousEditors = ui::Defaults::textEditorFactory();
    // The factory holds a plain window pointer, so it must not be called once the window is gone.
    ui::Defaults::setTextEditorFactory([w = _window.get()] { return std::make_unique<ui::NativeTextEditor>(w); });
    _runtime->setBackAction([w = _window.get()] { w->close(); });
}

DesktopHost::~DesktopHost()
{
    // Both hooks point at the window, so they are taken back before it is destroyed.
    ui::Defaults::setTextEditorFactory(_previousEditors);
    _runtime->setBackAction({});
    _window.reset();
    _runtime.reset();
    _scheduler.reset();
}

void DesktopHost::started()
{
    if (_started) return;
    _started = true;
    if (_launch.screenshot.empty()) return;
    const bool written = display::writeStagePng(*_window->stage(), QString::fromStdString(_launch.screenshot),
                                                _window->viewScale());
    _screenshotStatus = written ? 0 : 1;
    // Does nothing before the loop runs; exec() then returns at once.
    QCoreApplication::exit(_screenshotStatus);
}

int DesktopHost::exec()
{
    _window->show();
    _runtime->attachTo(_window->windowHandle());
    // A status of 0 or 1 means that started() has already handled the screenshot; entering the
    // loop now would leave the program running, because the earlier exit() had no effect.
    if (_screenshotStatus >= 0) return _screenshotStatus;
    return QApplication::exec();
}

} // namespace platform::host
