/*
 * Drives the app from start-up to teardown through one-time events. start() adds the screen root;
 * its initialized event builds and runs the service provider, whose first check starts the screen
 * root. pause() and resume() pass the request to the screen root and report once it answers. A
 * single file-wide pointer enforces one application at a time, and dispose() clears the
 * subscriptions that link these steps.
 */
#include "application/core/Application.h"

#include "application/core/Boot.h"
#include "application/core/NativeStage.h"
#include "application/debug/Debugger.h"
#include "application/screen/Dispatcher.h"
#include "application/screen/Screen.h"
#include "application/service/ServiceProvider.h"
#include "application/task/Task.h"
#include "application/utils/BitmapLoader.h"

#include <stdexcept>

namespace application::core {

namespace {
Application* g_instance = nullptr;
}

Application* Application::instance()
{
    return g_instance;
}

Application::Application(Boot& boot) : _boot(boot)
{
    if (g_instance) throw std::logic_error("Application already exists");
    // Set before the parts are built, so code they run can already find the application. The
    // accessors for parts not yet made answer null at that point.
    g_instance = this;
    try {
        _configuration = std::make_unique<Configuration>(boot.runConfig);
        _device = std::make_unique<device::Device>(boot.runConfig);
        // Preferences takes the device by reference, so the device has to be made first.
        _preferences = std::make_unique<Preferences>(boot.runConfig, *_device);
        _tasks = std::make_shared<task::TaskRegistry>();
    } catch (...) {
        // The destructor does not run for a constructor that throws. Without this reset the
        // pointer would dangle and every later construction would be refused.
        g_instance = nullptr;
        throw;
    }
    _subscriptions.listen(*_tasks, task::TaskRegistry::EVENT_TASKS_EMPTY,
                          [this](platform::Event&) { dispatchEventWith(EVENT_TASKS_EMPTY); });
}

Application::~Application()
{
    // After dispose() the pointer may belong to a newer application, whose screen defaults must
    // not be reset from here.
    if (g_instance == this) {
        resetHooks();
        g_instance = nullptr;
    }
    if (_tasks) _tasks->dispose();
}

void Application::resetHooks()
{
    screen::Screen::setDefaultStage({});
    screen::Screen::setThemeScaleSource({});
}

void Application::start()
{
    if (_dispatcher || isDisposed()) return;
    // Screens made without a size take the stage's; set before the screen
    // root exists, since it may make screens as it is built.
    screen::Screen::setDefaultStage(_boot.nativeStage().displayStage());
    // The screen root offers no theme yet, so screens take the scale 1.
    screen::Screen::setThemeScaleSource([] { return screen::Screen::NONE; });
    auto made = _boot.ScreenDispatcher ? _boot.ScreenDispatcher() : std::make_shared<screen::Dispatcher>();
    if (!made) throw std::logic_error("The screen root factory made nothing");
    _dispatcher = made;
    // Subscribed before addChild(), which may already lead to the event.
    _subscriptions.listenOnce(*made, screen::Dispatcher::EVENT_INITIALIZED,
                              [this](platform::Event&) { onDispatcherInitialized(); });
    // On the stage at once: the screen root begins its own initialisation here.
    addChild(made);
}

void Application::onDispatcherInitialized()
{
    if (!_dispatcher) return;
    if (!_boot.keepsStartupBackground()) _boot.removeStartupBackground();

    auto provider = std::make_shared<service::ServiceProvider>();
    _serviceProvider = provider;
    service::ServiceProvider::ForegroundControl foreground;
    // The listener for the paused event is in place before pause() runs, so an answer given during
    // the call still reaches the callback.
    foreground.pause = platform::guarded(*this, [this](std::function<void()> paused) {
        _subscriptions.listenOnce(*this, EVENT_PAUSED, [paused](platform::Event&) { paused(); });
        pause();
    });
    foreground.resume = platform::guarded(*this, [this] { resume(); });
    provider->setForegroundControl(std::move(foreground));

    const platform::Value& services = platform::member(_boot.runConfig, "service");
    if (services.is_array()) {
        for (const auto& entry : services) {
            const platform::Value& type = platform::member(entry, "class");
            // A class entry that is not text is treated like an unregistered name: both give end()
            // and are refused below.
            auto factory = type.is_string() ? _boot.serviceTypes.find(type.get<std::string>()) : _boot.serviceTypes.end();
            if (factory == _boot.serviceTypes.end()) {
                throw std::invalid_argument("Unknown service class in the run configuration");
            }
            provider->add(factory->second(platform::member(entry, "param")));
        }
    }
    // Subscribed before run(), so a check that finishes during that call is not missed.
    _subscriptions.listenOnce(*provider, service::ServiceProvider::EVENT_CHECKED,
                              [this](platform::Event&) { onFirstChecked(); });
    provider->run();
}

void Application::onFirstChecked()
{
    if (!_serviceProvider) return;
    if (_dispatcher) _dispatcher->start();
    dispatchEventWith(EVENT_START);
}

void Application::pause()
{
    stopTasks();
    if (!_dispatcher) return;
    // Repeated calls share one waiting listener: two pauses before the screen root answers call
    // stop() twice but send one paused event.
    if (!_pausedListener) {
        _pausedListener = _subscriptions.listenOnce(*_dispatcher, screen::Dispatcher::EVENT_PAUSED, [this](platform::Event&) {
            // Reset before the event goes out, so a listener that calls pause() again can register
            // a new wait.
            _pausedListener.reset();
            dispatchEventWith(EVENT_PAUSED);
        });
    }
    _dispatcher->stop();
}

void Application::resume()
{
    if (!_dispatcher) return;
    // The same rule as in pause(): one waiting listener, however often this is called before the
    // answer.
    if (!_runListener) {
        _runListener = _subscriptions.listenOnce(*_dispatcher, screen::Dispatcher::EVENT_RUN, [this](platform::Event&) {
            _runListener.reset();
            dispatchEventWith(EVENT_RESUMED);
        });
    }
    _dispatcher->resume();
}

void Application::restart()
{
    // While a reboot is pending, a further request sends no second restart event.
    if (isDisposed() || _boot.isRebootPending()) return;
    dispatchEventWith(EVENT_RESTART);
    _boot.reboot();
}

void Application::debug(const std::string& text)
{
    if (_configuration && _configuration->debug) debug::Debugger::instance().debug(text);
}

void Application::log(const std::string& text)
{
    debug::Debugger::instance().log(text);
}

void Application::addTask(const std::shared_ptr<task::Task>& task)
{
    _tasks->addTask(task);
}

bool Application::hasTasks() const
{
    return _tasks->hasTasks();
}

void Application::runTasks()
{
    _tasks->runTasks();
}

void Application::stopTasks()
{
    _tasks->stopTasks();
}

void Application::killTasks()
{
    _tasks->killTasks();
}

void Application::dispose()
{
    if (isDisposed()) return;
    // Held to the end of the call, since removal from the parent may drop the last owner.
    auto pin = lifeline().pin();
    // No picture of this run arrives after it.
    utils::BitmapLoader::dispose();
    // The provider goes before the screen root, because its foreground callbacks lead to pause()
    // and resume(), which use that root.
    if (_serviceProvider) {
        _serviceProvider->dispose();
        _serviceProvider.reset();
    }
    // The local copy keeps the screen root alive while it is torn down, and the member is reset
    // afterwards.
    if (auto root = _dispatcher) {
        root->dispose();
        _dispatcher.reset();
    }
    _tasks->killTasks();
    _tasks->dispose();
    _subscriptions.clear();
    if (parent()) removeFromParent(false);
    platform::display::Sprite::dispose();
    // Cleared last, so code that runs during the teardown above can still reach the application
    // through instance().
    if (g_instance == this) {
        // The next boot's application sets them afresh.
        resetHooks();
        g_instance = nullptr;
    }
}

} // namespace application::core
