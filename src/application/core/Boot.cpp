/*
 * Runs the life cycle around the application: it waits for the first resize or a timeout, boots a
 * display engine with a new application as its root, and on request tears that down and boots
 * again. Subscriptions are kept in three groups by life span, for the wait, for one boot and for
 * the whole object, so a reboot can drop just its own. Touch input is connected once and survives
 * reboots, while the engine, its root and the hit tester are made anew. The start-up picture and
 * the letter-box viewport share one fitting calculation.
 */
#include "application/core/Boot.h"

#include "application/core/Application.h"
#include "application/core/DisplayEngine.h"
#include "application/core/NativeStage.h"
#include "platform/runtime/Runtime.h"
#include "platform/display/GestureManager.h"
#include "platform/display/Image.h"
#include "platform/display/Stage.h"
#include "platform/display/TouchProcessor.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace application::core {

namespace {

Boot* g_instance = nullptr;

// In effect when a subclass sets none.
platform::Value defaultRunConfig()
{
    return platform::Value{
        {"application",
         {{"background-fit", Boot::FIT_NO_BORDER},
          {"background-scale", Boot::BACKGROUND_SCALE_RESOLUTION},
          {"stop-on-deactivate", true},
          {"scale-mode", Boot::SCALE_MODE_DYNAMIC}}},
        {"configuration", {{"debug", false}}},
        {"device", {{"family", "desktop"}, {"type", "desktop"}}},
        {"service", platform::Value::array({{{"class", "ServiceGC"}, {"param", nullptr}}})},
    };
}

// A missing member and one that is not text both give the fallback.
std::string textOr(const platform::Value& block, const char* key, const char* fallback)
{
    const platform::Value& v = platform::member(block, key);
    return v.is_string() ? v.get<std::string>() : std::string(fallback);
}

// Empty parts are kept: "a=b" gives two parts, "a=" gives "a" and an empty text, "a=b=c" gives
// three, and an empty text gives one empty part.
std::vector<std::string> splitAt(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t from = 0;
    while (true) {
        const auto at = text.find(separator, from);
        parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 1;
    }
    return parts;
}

} // namespace

Boot* Boot::instance()
{
    return g_instance;
}

Boot::Boot(std::shared_ptr<NativeStage> nativeStage)
    : runConfig(defaultRunConfig()), _nativeStage(std::move(nativeStage))
{
    // Both checks come before the pointer is set, so a refused construction leaves it as it was.
    if (g_instance) throw std::logic_error("Boot already exists");
    if (!_nativeStage) throw std::invalid_argument("Boot needs a native stage");
    g_instance = this;
    // Registered here because the default run configuration names this class, and the application
    // throws on a service name it cannot find.
    serviceTypes["ServiceGC"] = service::ServiceGC::factory();

    // Each invoke replaces the stored arguments; selectProfile() reads them at the next boot.
    _lifeSubscriptions.listen(platform::Runtime::current(), platform::Runtime::EVENT_INVOKE, [this](platform::Event& e) {
        if (const auto* args = e.dataAs<std::vector<std::string>>()) _arguments = *args;
    });

    // Whichever comes first boots; the other is withdrawn, so the boot runs once.
    auto& scheduler = platform::Scheduler::current();
    const auto timeout = scheduler.setTimeout(FIRST_BOOT_TIMEOUT_MS, platform::guarded(*this, [this] {
        // The timer has already fired, so its handle gives it up before firstBoot() cancels what
        // is still waiting.
        _firstBootTimeout.release();
        firstBoot();
    }));
    _firstBootTimeout = platform::TimerHandle(scheduler, timeout);
    _waitSubscriptions.listen(*_nativeStage, NativeStage::EVENT_RESIZE, [this](platform::Event&) { firstBoot(); });
}

Boot::~Boot()
{
    // Does nothing when dispose() has already run.
    dispose();
}

void Boot::firstBoot()
{
    _waitSubscriptions.clear();
    _firstBootTimeout.cancel();
    boot();
}

const platform::Value& Boot::applicationBlock() const
{
    return platform::member(runConfig, "application");
}

void Boot::selectProfile()
{
    if (!platform::Runtime::current().isDebugger()) return;
    for (const std::string& argument : _arguments) {
        const auto parts = splitAt(argument, '=');
        // Needs exactly one equals sign: "runConfig=test" looks up the profile "test", while
        // "runConfig=a=b" splits into three parts and is skipped.
        if (parts.size() != 2 || parts[0] != "runConfig") continue;
        auto profile = _runConfigProfiles.find(parts[1]);
        // A profile replaces the whole run configuration and is not merged into it. An unknown
        // name changes nothing, and with several matching arguments the last one wins.
        if (profile != _runConfigProfiles.end()) runConfig = profile->second;
    }
}

void Boot::boot()
{
    if (_isBooted || isDisposed()) return;
    // Listeners called during the boot may drop the last owner of this object; the pin holds it
    // until the call ends.
    auto pin = lifeline().pin();
    selectProfile();

    // This refers into runConfig, so it is taken after selectProfile(), which may assign a whole
    // new configuration.
    const platform::Value& app = applicationBlock();
    if (const auto& mode = platform::member(app, "scale-mode"); mode.is_string()) _scaleMode = mode.get<std::string>();
    if (const auto& stop = platform::member(app, "stop-on-deactivate"); stop.is_boolean()) {
        _stopOnDeactivate = stop.get<bool>();
    }

    // Shown before the engine and the root are made, so the picture is up while they are built.
    showStartupBackground();

    _engine = std::make_unique<DisplayEngine>(_nativeStage->displayStage());
    const auto& width = platform::member(app, "width");
    const auto& height = platform::member(app, "height");
    // Both lengths are needed. In dynamic mode applyViewport() later overwrites this size with the
    // native stage's; in letter-box mode it is the size that gets fitted to the screen.
    if (width.is_number() && height.is_number()) {
        _nativeStage->displayStage()->setSize(width.get<double>(), height.get<double>());
    }
    if (!_touchProcessor) connectTouchInput();
    if (auto* gestures = gestureManager()) {
        // Below any tester of higher priority; one per boot, bound to this
        // boot's stage.
        _hitTester = std::make_shared<platform::display::StageHitTester>(*_engine->stage());
        gestures->addHitTester(_hitTester, -1);
    }
    _engine->createRoot([this] { return std::make_shared<Application>(*this); });
    onRootCreated();
}

void Boot::connectTouchInput()
{
    _touchProcessor = std::make_shared<platform::display::TouchProcessor>(*_nativeStage->displayStage());
    // An existing gesture manager is shared, otherwise one is made and owned here. dispose() ends
    // the owned one and leaves a shared one running.
    if (platform::display::GestureManager::hasCurrent()) {
        _gestures = &platform::display::GestureManager::current();
    } else {
        _ownGestures = std::make_shared<platform::display::GestureManager>();
        _gestures = _ownGestures.get();
    }
    // A shared manager may go before this object does; gestureManager() checks this lifeline
    // before handing out the raw pointer.
    _gesturesLife = _gestures->lifeline();
    _gestures->listenTo(*_touchProcessor);
    _nativeStage->connectTouches(*_touchProcessor);
}

platform::display::GestureManager* Boot::gestureManager() const
{
    return _gesturesLife.alive() ? _gestures : nullptr;
}

void Boot::withdrawHitTester()
{
    // Moving the tester out first makes a second call harmless, and the reference is dropped even
    // when the manager is gone.
    auto tester = std::move(_hitTester);
    if (!tester) return;
    if (auto* gestures = gestureManager()) gestures->removeHitTester(tester);
}

void Boot::onRootCreated()
{
    _engine->start();
    // Attached at each boot before anything of the new tree listens to the
    // native stage, so the stage follows a resize before anyone hears of it.
    _bootSubscriptions.listen(*_nativeStage, NativeStage::EVENT_RESIZE, [this](platform::Event&) { onResize(); });
    _bootSubscriptions.listen(platform::Runtime::current(), platform::Runtime::EVENT_DEACTIVATE,
                              [this](platform::Event&) { onDeactivate(); });
    // Applied once by hand, because the resize that set off the boot came before the listener
    // above was attached.
    applyViewport();
    auto root = std::dynamic_pointer_cast<Application>(_engine->root());
    if (root) {
        // Sent before start(), so listeners get the application while it has no screen root yet.
        dispatchEventWith(EVENT_BOOT, false, root.get());
        // A listener may have torn everything down.
        if (isDisposed() || root->isDisposed()) return;
        root->start();
    }
    // Set after start() has returned; until then reboot() returns without doing anything.
    _isBooted = true;
    _isBootedOnce = true;
}

void Boot::showStartupBackground()
{
    if (!_BACKGROUND) return;
    // A picture of the previous boot that nobody removed makes way.
    removeStartupBackground();
    auto picture = _BACKGROUND();
    if (!picture) return;
    picture->setTouchable(false);
    if (auto* image = dynamic_cast<platform::display::Image*>(picture.get())) image->setSmoothing(true);
    startupBackground = picture;

    // Off the stage it frees its pixels at once: a full-screen bitmap. After
    // this object's dispose() nothing listens: that went through
    // removeStartupBackground(), which frees them itself.
    std::weak_ptr<platform::display::DisplayObject> weak = picture;
    const auto& removed = platform::display::DisplayObject::EVENT_REMOVED_FROM_STAGE;
    // The callback holds the picture weakly, since a strong pointer would keep it alive for as
    // long as the subscription lasts.
    _lifeSubscriptions.listenOnce(*picture, removed, [this, weak](platform::Event&) {
        auto p = weak.lock();
        if (!p) return;
        if (auto* image = dynamic_cast<platform::display::Image*>(p.get())) image->texture()->dispose();
        // By now a newer picture may have taken the place; that one must stay.
        if (startupBackground == p) startupBackground.reset();
    });

    // Placed before it is added, so it does not appear at its unscaled size first.
    _scaleBackground();
    _nativeStage->displayStage()->addChild(picture);
}

void Boot::removeStartupBackground()
{
    // The local copy keeps the picture alive while its removal listener resets the member. If that
    // listener ran, the check below fails and the texture is not disposed a second time.
    auto picture = startupBackground;
    if (!picture) return;
    picture->removeFromParent(false);
    // Not on a stage: nothing told it to let go.
    if (startupBackground == picture) {
        if (auto* image = dynamic_cast<platform::display::Image*>(picture.get())) image->texture()->dispose();
        startupBackground.reset();
    }
    picture->removeEventListeners();
}

bool Boot::keepsStartupBackground() const
{
    const platform::Value& flag = platform::member(applicationBlock(), "background-autoremove-disable");
    return flag.is_boolean() && flag.get<bool>();
}

// Scales a picture to a box, keeping its proportions, and centres it. For a 100 by 50 picture in a
// 200 by 200 box, show-all gives 200 by 100 at (0, 50), and no-border gives 400 by 200 at (-100,
// 0), cut off at both sides.
Boot::Placement Boot::fitPicture(const Placement& picture, double boxWidth, double boxHeight, const std::string& fit)
{
    const bool showAll = fit == FIT_SHOW_ALL;
    // An unknown fit or a picture without area comes back unchanged, which also keeps zero out of
    // the divisions below.
    if ((!showAll && fit != FIT_NO_BORDER) || picture.width <= 0 || picture.height <= 0) return picture;
    // Which side meets the box: the one with the smaller ratio for show-all,
    // the larger for no-border. That side takes the box's length exactly.
    const bool widthRatioSmaller = boxWidth * picture.height <= boxHeight * picture.width;
    // The ratios were compared by cross-multiplying, so no division was needed to pick the side.
    const bool byWidth = showAll ? widthRatioSmaller : !widthRatioSmaller;
    double width = boxWidth;
    double height = boxHeight;
    if (byWidth) {
        height = picture.height * boxWidth / picture.width;
    } else {
        width = picture.width * boxHeight / picture.height;
    }
    // Offsets round up and sizes round down to whole numbers. A 3 by 2 picture shown whole in a 10
    // by 10 box gets a height of 6.67 and an offset of 1.67, which become 6 and 2 and still end
    // inside the box.
    return Placement{std::ceil((boxWidth - width) / 2), std::ceil((boxHeight - height) / 2), std::floor(width),
                     std::floor(height)};
}

void Boot::_scaleBackground()
{
    if (!startupBackground) return;
    try {
        const platform::Value& app = applicationBlock();
        const std::string fit = textOr(app, "background-fit", FIT_NO_BORDER);
        if (fit == FIT_NONE) return;
        const std::string scale = textOr(app, "background-scale", BACKGROUND_SCALE_RESOLUTION);
        const double nativeWidth = _nativeStage->stageWidth();
        const double nativeHeight = _nativeStage->stageHeight();
        double boxWidth = nativeWidth;
        double boxHeight = nativeHeight;
        // Any scale other than the stage one uses the screen resolution.
        if (scale != BACKGROUND_SCALE_STAGE) {
            const auto& runtime = platform::Runtime::current();
            const double longSide = std::max(runtime.screenResolutionX(), runtime.screenResolutionY());
            const double shortSide = std::min(runtime.screenResolutionX(), runtime.screenResolutionY());
            // The orientation comes from the native stage, whichever way round the resolution is
            // reported: 1080 by 1920 with a stage of 1600 by 900 gives a box of 1920 by 1080. A
            // square stage counts as portrait.
            const bool landscape = nativeWidth > nativeHeight;
            boxWidth = landscape ? longSide : shortSide;
            boxHeight = landscape ? shortSide : longSide;
        }
        auto& picture = *startupBackground;
        const Placement placed = fitPicture({picture.x(), picture.y(), picture.width(), picture.height()}, boxWidth,
                                            boxHeight, fit);
        picture.setPosition(placed.x, placed.y);
        picture.setWidth(placed.width);
        picture.setHeight(placed.height);
    } catch (...) {
        // A picture that cannot be placed keeps its previous placement.
    }
}

void Boot::applyViewport()
{
    const double width = _nativeStage->stageWidth();
    const double height = _nativeStage->stageHeight();
    try {
        if (_scaleMode == SCALE_MODE_DYNAMIC) {
            // The stage takes the native size, so one stage unit matches one native unit. The
            // viewport follows in size but keeps its origin.
            _nativeStage->displayStage()->setSize(width, height);
            const QRectF previous = _nativeStage->viewport();
            _nativeStage->setViewport(QRectF(previous.x(), previous.y(), width, height));
        } else if (_scaleMode == SCALE_MODE_LETTER_BOX) {
            const auto& stage = *_nativeStage->displayStage();
            // The stage keeps its own size and is fitted whole into the full screen: 400 by 300 on
            // 1920 by 1080 gives a viewport of 1440 by 1080 at x 240. Any other scale mode leaves
            // stage and viewport alone.
            const Placement fitted = fitPicture({0, 0, stage.stageWidth(), stage.stageHeight()},
                                                _nativeStage->fullScreenWidth(), _nativeStage->fullScreenHeight(),
                                                FIT_SHOW_ALL);
            _nativeStage->setViewport(QRectF(fitted.x, fitted.y, fitted.width, fitted.height));
        }
    } catch (...) {
        // A refused viewport leaves the previous one.
    }
}

void Boot::onResize()
{
    applyViewport();
    _scaleBackground();
}

void Boot::onDeactivate()
{
    if (!_stopOnDeactivate || !_engine) return;
    _engine->stop();
    auto& runtime = platform::Runtime::current();
    // Registered per deactivation and kept with the boot's subscriptions, so a reboot in between
    // drops it; the new engine is started by onRootCreated() instead.
    _bootSubscriptions.listenOnce(runtime, platform::Runtime::EVENT_ACTIVATE, [this](platform::Event&) {
        if (_engine) _engine->start();
    });
}

void Boot::reboot()
{
    // Requests made before the boot is complete, while one is already pending or after dispose()
    // are ignored.
    if (!_isBooted || _rebootPending || isDisposed()) return;
    _rebootPending = true;
    auto& scheduler = platform::Scheduler::current();
    // Posted to a later turn because Application::restart() is still on the stack here, and the
    // reboot disposes that very application.
    const auto posted = scheduler.post(platform::guarded(*this, [this] {
        _rebootTimer.release();
        // Cleared before the reboot runs, so the new application can ask for another one.
        _rebootPending = false;
        rebootNow();
    }));
    _rebootTimer = platform::TimerHandle(scheduler, posted);
}

void Boot::rebootNow()
{
    if (!_isBooted) return;
    auto pin = lifeline().pin();
    // The tester is bound to the old engine's stage, so it leaves the gesture manager before that
    // engine is disposed.
    withdrawHitTester();
    _bootSubscriptions.clear();
    if (_engine) {
        _engine->stop();
        // The old tree has to be gone before boot(), since the application's constructor throws
        // while another instance is registered.
        _engine->dispose();
        _engine.reset();
    }
    // boot() returns at once while this flag is set.
    _isBooted = false;
    platform::Runtime::current().requestGarbageCollection();
    boot();
}

void Boot::dispose()
{
    if (isDisposed()) return;
    // Cleared first, so instance() no longer hands out this object while the rest is taken down.
    if (g_instance == this) g_instance = nullptr;
    _firstBootTimeout.cancel();
    _rebootTimer.cancel();
    _waitSubscriptions.clear();
    _bootSubscriptions.clear();
    _lifeSubscriptions.clear();
    withdrawHitTester();
    // Touches still down end (cancelled) while their targets are there; the
    // window's touch sink does nothing from now on.
    if (_touchProcessor) {
        _touchProcessor->dispose();
        _touchProcessor.reset();
    }
    if (_ownGestures) {
        _ownGestures->dispose();
        _ownGestures.reset();
    }
    _gestures = nullptr;
    _gesturesLife = {};
    if (_engine) {
        _engine->dispose();
        _engine.reset();
    }
    _isBooted = false;
    // The removal listener was cleared above, so this call disposes the picture's texture itself.
    removeStartupBackground();
    platform::EventDispatcher::dispose();
}

} // namespace application::core
