#pragma once

#include "application/core/Configuration.h"
#include "application/core/Preferences.h"
#include "application/device/Device.h"
#include "application/task/TaskRegistry.h"
#include "platform/core/Subscriptions.h"
#include "platform/display/Sprite.h"

#include <memory>
#include <string>

namespace application::service {
class ServiceProvider;
}
namespace application::screen {
class Dispatcher;
}
namespace application::task {
class Task;
}

namespace application::core {

class Boot;

// The root of the display list and the app-wide singleton through which
// everything reaches the configuration, the device facts, the preferences,
// the service provider and the screen root. The entry object's display
// engine makes one at every boot.
//
// Start-up order: the constructor builds Configuration, Device and
// Preferences from the run configuration; start() gives screens their
// default stage and theme scale source and adds the screen root, which
// initialises itself and reports "initialized"; then the start-up
// picture goes (unless "background-autoremove-disable"), the service
// provider is made, filled from the "service" list and run; at its first
// "checked" the screen root is started and "START" is sent.
//
// Events: "PAUSED", "START", "RESUMED", "RESTART", "TASKS-EMPTY".
class Application : public platform::display::Sprite {
public:
    static constexpr const char* EVENT_PAUSED = "PAUSED";
    static constexpr const char* EVENT_START = "START";
    static constexpr const char* EVENT_RESUMED = "RESUMED";
    static constexpr const char* EVENT_RESTART = "RESTART";
    static constexpr const char* EVENT_TASKS_EMPTY = task::TaskRegistry::EVENT_TASKS_EMPTY;

    // The one application object; none before the first and after dispose().
    static Application* instance();

    // Throws std::logic_error "Application already exists" while another exists.
    explicit Application(Boot& boot);
    ~Application() override;

    // Makes the screen root from the entry object's ScreenDispatcher and adds
    // it; once.
    void start();
    // Stops every task, stops the screen root and sends "PAUSED" once it has.
    void pause();
    // Resumes the screen root and sends "RESUMED" once it runs; tasks are not run again.
    void resume();
    // Sends "RESTART"; in the next turn the whole tree is disposed and the
    // entry object boots again with a new Application.
    void restart();

    // Into the debugger's debug list, only when the configuration's debug is on.
    void debug(const std::string& text);
    void log(const std::string& text);

    // The registry of running tasks (running a task registers it).
    void addTask(const std::shared_ptr<task::Task>& task);
    bool hasTasks() const;
    void runTasks();
    void stopTasks();
    // Kills every task and empties the registry; no "TASKS-EMPTY".
    void killTasks();
    task::TaskRegistry& tasks() { return *_tasks; }

    // The pending picture loads, the service provider, the screen root, the
    // tasks, then the object itself; the screens' defaults go back to unset.
    void dispose() override;

    Boot& boot() const { return _boot; }

    // Made by the constructor from the run configuration.
    const Configuration* configuration() const { return _configuration.get(); }
    const device::Device* device() const { return _device.get(); }
    Preferences* preferences() const { return _preferences.get(); }
    // None until the screen root has reported "initialized", and after dispose().
    const std::shared_ptr<service::ServiceProvider>& serviceProvider() const { return _serviceProvider; }
    // The screen root; the app's own screen root is a subclass. None before
    // start() and after dispose().
    const std::shared_ptr<screen::Dispatcher>& dispatcher() const { return _dispatcher; }

private:
    std::unique_ptr<Configuration> _configuration;
    std::unique_ptr<device::Device> _device;
    std::unique_ptr<Preferences> _preferences;
    std::shared_ptr<service::ServiceProvider> _serviceProvider;
    std::shared_ptr<screen::Dispatcher> _dispatcher;

protected:
    std::shared_ptr<task::TaskRegistry> _tasks;

private:
    void onDispatcherInitialized();
    void onFirstChecked();
    // What this object makes known to screens while it is the instance: their
    // default stage and theme scale.
    static void resetHooks();

    Boot& _boot;
    platform::Subscriptions _subscriptions;
    // Set while a pause or a resume waits for the screen root's answer.
    platform::Listener _pausedListener;
    platform::Listener _runListener;
};

} // namespace application::core
