/*
 * Runs the registered benchmarks inside one prepared Qt environment and boots the screen root they
 * draw on. The run publishes its clock and storage path through file-level variables, which
 * clock() and storage() read. A HeadlessRoot is opened within such a run, used through root() and
 * stage(), then closed before it is opened again.
 */
#include "bench/harness/ScreenBench.h"

#include "app/KolApp.h"
#include "application/core/Application.h"
#include "application/core/NativeStage.h"
#include "bench/harness/Pump.h"
#include "platform/core/ManualClock.h"
#include "platform/core/Value.h"
#include "platform/display/Sprite.h"
#include "platform/runtime/DesktopRuntime.h"
#include "screen/Dispatcher.h"
#include "screen/theme/ThemeFonts.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace benchharness {

namespace {

platform::ManualClock* runClock = nullptr;
std::string runStorage;

} // namespace

int runScreenBenchmarks(int argc, char** argv)
{
    // Has to precede the QApplication, which chooses its platform plugin on construction.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    platform::ManualClock manual;
    runClock = &manual;
    QTemporaryDir dir;
    runStorage = dir.path().toStdString();
    platform::DesktopRuntime::Options options;
    options.storageDirectory = runStorage;
    options.installDirectory = QCoreApplication::applicationDirPath().toStdString();
    platform::DesktopRuntime runtime(options);
    screen::theme::registerThemeFonts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    runClock = nullptr;
    return 0;
}

// Valid only during runScreenBenchmarks; before and after it the pointer is null.
platform::ManualClock& clock()
{
    return *runClock;
}

const std::string& storage()
{
    return runStorage;
}

HeadlessRoot::~HeadlessRoot()
{
    close();
}

bool HeadlessRoot::open(double width, double height, Options options)
{
    _native = std::make_shared<application::core::HeadlessNativeStage>(width, height);
    _boot = std::make_unique<application::core::Boot>(_native);
    _boot->runConfig = platform::Value{{"application", {{"background-autoremove-disable", true}}},
                                       {"configuration", {{"debug", false}, {"custom", platform::Value::object()}}},
                                       {"device", {{"family", "desktop"}, {"type", "tablet"}}}};
    screen::Dispatcher::SequenceFactory sequence;
    if (!options.startupSequence) sequence = [] { return std::make_shared<platform::display::Sprite>(); };
    // Captures copies, because the boot calls this factory after the local variables may be gone.
    _boot->ScreenDispatcher = [splash = options.splash, sequence] {
        return std::make_shared<screen::Dispatcher>(splash, sequence);
    };
    _native->resize(width, height);
    // On failure the partly booted objects stay in place until close() or the destructor disposes
    // of them.
    if (!pumpUntil([this] { return root().state() == "run"; })) return false;
    // The start-up sequence makes the app object once the root runs.
    if (!app::KolApp::instance()) _kol = std::make_shared<app::KolApp>();
    return true;
}

// Can be called repeatedly, as the destructor does after an explicit close. The boot goes first,
// then the app object made here; an instance still present after that, such as the start-up
// sequence's, is disposed of explicitly.
void HeadlessRoot::close()
{
    if (_boot) _boot->dispose();
    _boot.reset();
    _kol.reset();
    if (auto* k = app::KolApp::instance()) k->dispose();
    _native.reset();
    QCoreApplication::processEvents();
}

// The cast is unchecked and relies on open() having installed a factory that makes a
// screen::Dispatcher.
screen::Dispatcher& HeadlessRoot::root() const
{
    return *std::static_pointer_cast<screen::Dispatcher>(application::core::Application::instance()->dispatcher());
}

platform::display::Stage& HeadlessRoot::stage() const
{
    return *_native->displayStage();
}

} // namespace benchharness
