#pragma once

#include "application/service/Service.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Subscriptions.h"
#include "platform/core/Value.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::display {
class DisplayObject;
class GestureManager;
class HitTester;
class TouchProcessor;
} // namespace platform::display

namespace application::screen {
class Dispatcher;
}

namespace application::core {

class Application;
class DisplayEngine;
class NativeStage;

// The first object of the process. It holds the run configuration, waits
// for the native stage's first "resize" or 1000 ms, whichever comes first,
// and then boots: it shows the start-up picture on top of everything and
// starts the display engine with a new Application as its root. It keeps
// the stage in step with the native stage, stops rendering while the app is
// in the background, and can tear everything down and boot again (reboot).
//
// Touch input: at the first boot the entry object makes the touch processor
// of the native stage's display stage (the window's touches reach it) and
// hands it to gesture recognition, the gesture manager installed at that
// time or else one of its own, which stays current for the object's life.
// At every boot a hit tester over the stage joins gesture recognition at
// priority -1; reboot and dispose() withdraw it.
//
// Subclasses (the app's Main) fill the profiles, the picture and the screen
// root in their constructor; all of these are read only when booting.
//
// Where the run configuration would name a class, a factory stands: the
// start-up picture, the screen root and, in the "service" list, a service
// type's name looked up in serviceTypes.
//
// Events: "boot" (data: Application*) at every boot, once the new
// application object is the stage's root and just before it starts, so
// that whoever waits for the app (its "START") can listen in time.
class Boot : public platform::EventDispatcher {
public:
    static constexpr const char* EVENT_BOOT = "boot";

    using PictureFactory = std::function<std::shared_ptr<platform::display::DisplayObject>()>;
    using DispatcherFactory = std::function<std::shared_ptr<screen::Dispatcher>()>;

    static constexpr double FIRST_BOOT_TIMEOUT_MS = 1000;

    // "scale-mode"
    static constexpr const char* SCALE_MODE_DYNAMIC = "dynamic";
    static constexpr const char* SCALE_MODE_LETTER_BOX = "letter-box";
    // "background-fit"
    static constexpr const char* FIT_NONE = "none";
    static constexpr const char* FIT_SHOW_ALL = "show-all";
    static constexpr const char* FIT_NO_BORDER = "no-border";
    // "background-scale"
    static constexpr const char* BACKGROUND_SCALE_STAGE = "stagewidth";
    static constexpr const char* BACKGROUND_SCALE_RESOLUTION = "resolution";

    // The one entry object, or none.
    static Boot* instance();

    // Throws std::logic_error "Boot already exists" while another exists.
    // Needs a runtime and a current scheduler, both outliving the object.
    explicit Boot(std::shared_ptr<NativeStage> nativeStage);
    ~Boot() override;

    // When booted: tears the display side down and boots again, in the next
    // turn (it is called from handlers of the objects it disposes). Nothing
    // before the first boot, and once while one is pending.
    void reboot();

    // Tears down the engine and the picture and withdraws every timer and
    // listener; the object boots no more.
    void dispose() override;

    bool isBooted() const { return _isBooted; }
    bool isBootedOnce() const { return _isBootedOnce; }
    bool isRebootPending() const { return _rebootPending; }

    // The arguments of the most recent invocation of the app.
    const std::vector<std::string>& arguments() const { return _arguments; }
    NativeStage& nativeStage() const { return *_nativeStage; }
    // The running boot's engine; none before the first boot and between boots.
    DisplayEngine* engine() const { return _engine.get(); }
    // The native touch input, from the first boot on (a headless native
    // stage's touches are fed here); none before.
    platform::display::TouchProcessor* touchProcessor() const { return _touchProcessor.get(); }
    // The gesture recognition the touches go to; none before the first boot.
    platform::display::GestureManager* gestureManager() const;
    // The running boot's hit tester; none between boots.
    const std::shared_ptr<platform::display::HitTester>& hitTester() const { return _hitTester; }

    // Takes the start-up picture off the stage (which frees its pixels) and
    // clears startupBackground; nothing when there is none.
    void removeStartupBackground();
    // Whether the run configuration's "application" block says
    // "background-autoremove-disable" true: then the picture stays when the
    // screen root reports "initialized", for the screen root to remove.
    bool keepsStartupBackground() const;

    // The picture and its placement: the rectangle a picture of that size
    // takes when fitted into the box with the fit mode (x, y rounded up,
    // width and height rounded down); FIT_NONE or an unknown mode keeps the
    // size and position.
    struct Placement {
        double x = 0;
        double y = 0;
        double width = 0;
        double height = 0;
        bool operator==(const Placement&) const = default;
    };
    static Placement fitPicture(const Placement& picture, double boxWidth, double boxHeight, const std::string& fit);

    // The start-up picture while it is shown.
    std::shared_ptr<platform::display::DisplayObject> startupBackground;
    // The screen root that Application::start makes; the framework's base
    // when unset.
    DispatcherFactory ScreenDispatcher;
    // The run configuration in effect.
    platform::Value runConfig;
    // Service types the "service" list may name, by "class".
    std::map<std::string, service::ServiceFactory> serviceTypes;

protected:
    // Places the start-up picture; at boot and on every native resize.
    virtual void _scaleBackground();

    // The start-up picture; none by default.
    PictureFactory _BACKGROUND;
    // Profile name to run configuration; a debugging runtime may pick one
    // with the launch argument "runConfig=NAME".
    std::map<std::string, platform::Value> _runConfigProfiles;

    std::string _scaleMode = SCALE_MODE_DYNAMIC;
    bool _stopOnDeactivate = true;

private:
    void firstBoot();
    void boot();
    void rebootNow();
    void selectProfile();
    void connectTouchInput();
    void withdrawHitTester();
    void showStartupBackground();
    void onRootCreated();
    void onResize();
    void applyViewport();
    void onDeactivate();
    const platform::Value& applicationBlock() const;

    std::shared_ptr<NativeStage> _nativeStage;
    std::unique_ptr<DisplayEngine> _engine;
    std::shared_ptr<platform::display::TouchProcessor> _touchProcessor;
    // The gesture manager the touches go to, and the one made here when none
    // was installed.
    platform::display::GestureManager* _gestures = nullptr;
    platform::Disposable::Lifeline _gesturesLife;
    std::shared_ptr<platform::display::GestureManager> _ownGestures;
    std::shared_ptr<platform::display::HitTester> _hitTester;
    bool _isBooted = false;
    bool _isBootedOnce = false;
    bool _rebootPending = false;
    std::vector<std::string> _arguments;
    platform::TimerHandle _firstBootTimeout;
    platform::TimerHandle _rebootTimer;
    // For the whole life of the object.
    platform::Subscriptions _lifeSubscriptions;
    // The waiting for the first boot.
    platform::Subscriptions _waitSubscriptions;
    // The native stage and runtime while booted.
    platform::Subscriptions _bootSubscriptions;
    platform::Listener _activateListener;
};

} // namespace application::core
