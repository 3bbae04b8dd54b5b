#include "screen/Dispatcher.h"

#include "app/KolApp.h"
#include "app/Startup.h"
#include "application/core/Application.h"
#include "application/device/Device.h"
#include "application/screen/component/ContextMenu.h"
#include "application/utils/PDFReader.h"
#include "application/utils/ScaleUtil.h"
#include "model/base/ModelIntent.h"
#include "platform/anim/Juggler.h"
#include "platform/anim/Tween.h"
#include "platform/display/Image.h"
#include "platform/display/Stage.h"
#include "platform/display/StageKeyBridge.h"
#include "platform/display/Texture.h"
#include "screen/CatalogueParameters.h"
#include "screen/ExternalUrl.h"
#include "screen/Intent.h"
#include "screen/MediaSource.h"
#include "screen/ScreenMath.h"
#include "screen/navigator/ScreenNavigator.h"
#include "screen/popup/DialogPopup.h"
#include "screen/popup/build/BuildInstallPopup.h"
#include "screen/popup/build/BuildPackagePopup.h"
#include "screen/popup/build/RemoveBuildPopup.h"
#include "screen/popup/ModeTogglePreviewPopup.h"
#include "screen/popup/PdfOnlinePopup.h"
#include "screen/popup/VideoOnlinePopup.h"
#include "screen/popup/VideoPopup.h"
#include "screen/popup/WebviewPopup.h"
#include "util/VideoLauncher.h"
#include "screen/theme/ThemeFonts.h"
#include "screen/theme/VelmoTheme.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace screen {

using platform::anim::Juggler;
using platform::anim::Tween;
using screen::popup::DialogPopup;
using screen::popup::PopupBase;

Dispatcher::Dispatcher(application::core::Boot::PictureFactory splash, SequenceFactory sequence)
    : _sequenceFactory(std::move(sequence)), _splashFactory(std::move(splash))
{
}

Dispatcher::~Dispatcher() = default;

void Dispatcher::_initialize()
{
    screen::theme::registerThemeFonts();
    auto* onStage = stage();
    // The one key bridge of the stage, which popups and screens hear Back through.
    platform::display::StageKeyBridge::forStage(*onStage);
    // Pages and blocks draw dark text straight on what lies beneath them,
    // and only some blocks bring a fond of their own.
    onStage->setColor(screen::theme::VelmoTheme::COLOR_WHITE);
    _velmoTheme = screen::theme::VelmoTheme::instance(*onStage);
    _theme = _velmoTheme;
    _themeSubscription.listenOnce(*_velmoTheme, screen::theme::VelmoTheme::EVENT_COMPLETE,
                                  platform::guarded(*this, [this](platform::Event&) {
                                      application::screen::Dispatcher::_initialize();
                                  }));
}

void Dispatcher::start()
{
    if (!_isStartable()) return;
    _enterRun();
    if (!_splash && _splashFactory) {
        _splash = std::dynamic_pointer_cast<platform::display::Image>(_splashFactory());
        if (_splash) {
            _scaleSplash();
            addChild(_splash);
        }
    }
    // The splash stands in the place of the entry object's picture.
    if (auto* app = application::core::Application::instance()) app->boot().removeStartupBackground();

    // A new sequence makes its own app object: what an earlier one left goes.
    disposeStartup();
    if (auto old = std::exchange(_kolApp, nullptr)) old->dispose();
    _startup = _sequenceFactory ? _sequenceFactory() : std::make_shared<app::Startup>();
    if (!_startup) return;
    _startupSubscriptions.listen(*_startup, app::Startup::EVENT_COMPLETE,
                                 platform::guarded(*this, [this](platform::Event& e) {
                                     auto* navigator = e.dataAs<std::shared_ptr<navigator::ScreenNavigator>>();
                                     if (navigator) _onStartup(*navigator);
                                 }));
    _startupSubscriptions.listenOnce(*_startup, app::Startup::EVENT_DISPOSE_SPLASH,
                                     platform::guarded(*this, [this](platform::Event&) { _removeSplash(); }));
    // It begins its work when it reaches the stage.
    addChild(_startup);
}

void Dispatcher::disposeStartup()
{
    _startupSubscriptions.clear();
    auto sequence = std::exchange(_startup, nullptr);
    if (!sequence) return;
    if (auto startup = std::dynamic_pointer_cast<app::Startup>(sequence)) {
        if (auto kol = startup->releaseApp()) _kolApp = std::move(kol);
    }
    if (sequence->parent()) {
        sequence->removeFromParent(true);
    } else {
        sequence->dispose();
    }
}

void Dispatcher::_scaleSplash()
{
    auto* onStage = stage();
    if (!_splash || !onStage) return;
    application::utils::ScaleUtil::objectFitDimension(*_splash, onStage->stageWidth(), onStage->stageHeight());
    _splash->setPosition(roundHalfUp((onStage->stageWidth() - _splash->width()) * 0.5),
                         roundHalfUp((onStage->stageHeight() - _splash->height()) * 0.5));
}

void Dispatcher::_onStartup(std::shared_ptr<navigator::ScreenNavigator> navigator)
{
    if (!navigator) return;
    if (state() != STATE_RUN) {
        navigator->dispose();
        return;
    }
    disposeStartup();
    if (_screenNavigator && _screenNavigator != navigator) _screenNavigator->removeFromParent(true);
    _screenNavigator = std::move(navigator);
    _navigatorSubscription.clear();
    _navigatorSubscription.listenOnce(*_screenNavigator, navigator::ScreenNavigator::EVENT_CHANGE,
                                      platform::guarded(*this, [this](platform::Event&) {
                                          if (_splash) _removeSplash();
                                      }));
    addChildAt(_screenNavigator, 0);
    draw();
}

void Dispatcher::draw()
{
    if (!_isDrawable()) return;
    _scaleSplash();
    if (auto startup = std::dynamic_pointer_cast<app::Startup>(_startup)) startup->draw();
    const auto popups = _popups;
    for (const auto& p : popups) p->draw();
    application::screen::Dispatcher::draw();
}

void Dispatcher::stop()
{
    if (!_isStopable()) return;
    disposeStartup();
    _navigatorSubscription.clear();
    if (auto nav = std::exchange(_screenNavigator, nullptr)) {
        if (nav->parent()) {
            nav->removeFromParent(true);
        } else {
            nav->dispose();
        }
    }
    _enterPaused();
}

// Routing. Types that act only with a non-empty source:
//   "template"  the navigator's answer; false without a navigator;
//   "external"  an http, https, mailto or tel link opens in the system
//               browser (true); anything else opens nothing (false);
//   "pdf"       the PDF reader's answer, for files of the build and temp
//               folders only;
//   "video"     the source resolved (resolveMediaSource; false when it does
//               not resolve). Android: the system player, only for a video
//               file of the build or temp folder (false otherwise, and when
//               the launcher refuses). Elsewhere: a VideoPopup titled by the
//               data "title"; true;
//   "video-online", "pdf-online"  a VideoOnlinePopup or PdfOnlinePopup; true;
//   "webview-popup"  Android: the source as an external link (its answer).
//               Elsewhere: a WebviewPopup, for the resolved local file when
//               the parameter "local" is "true" (false when it does not
//               resolve), else for the source; titled by the data "title",
//               else by the parameter "title"; true.
// With any source:
//   "market-selection"  handed to the navigator when there is one; false;
//   "build-package-configurator"  the package dialog for "market" and
//               "language" when the parameters name both, else for the
//               valid installed catalogue's; true when it was pushed;
//   "build-package-installation"  the installation dialog for "market",
//               "language" and the list "packages-selected"; true when pushed;
//   "remove-build"  the removal dialog when a catalogue record exists; false.
// Content files and server replies reach the catalogue rows, so their
// parameters are checked first (screen/CatalogueParameters.h): anything of
// the wrong kind, empty or of a form the catalogue API never sends pushes
// nothing and answers false, and so does a dialog that refuses to be made.
//   "mode-toggle-preview"  a ModeTogglePreviewPopup; false.
// Every other type, and the types above without a source: false.
bool Dispatcher::intent(Intent& i)
{
    if (!i.valid()) return false;
    auto pin = lifeline().pin();
    const auto& m = i.model();
    const std::string& type = *m->type;
    const bool hasSource = m->source && !m->source->empty();
    if (hasSource) {
        const std::string& s = *m->source;
        if (type == "template") return _screenNavigator ? _screenNavigator->intent(i) : false;
        if (type == "external") return openExternalUrl(s);
        if (type == "pdf") {
            auto reader = application::utils::PDFReader::instance();
            auto* app = application::core::Application::instance();
            reader->setDeviceFamily(app && app->device() ? app->device()->family : std::string());
            std::vector<std::string> allowed;
            if (auto* kol = app::KolApp::instance()) {
                if (!kol->directoryBuild().empty()) allowed.push_back(kol->directoryBuild());
                if (!kol->directoryTemp().empty()) allowed.push_back(kol->directoryTemp());
            }
            reader->setAllowedDirectories(std::move(allowed));
            return reader->displayByUrl(s);
        }
        if (type == "video" || type == "video-online" || type == "pdf-online" || type == "webview-popup")
            return mediaIntent(i);
    }
    if (type == "market-selection") {
        if (_screenNavigator) _screenNavigator->intent(i);
        return false;
    }
    if (type == "build-package-configurator") {
        std::optional<MarketLanguage> target;
        if (hasMarketAndLanguage(m->parameters.get())) {
            target = marketAndLanguage(m->parameters.get());
        } else if (auto* kol = app::KolApp::instance(); kol && kol->build() && kol->build()->isValid()) {
            target = marketAndLanguage(kol->build()->market, kol->build()->language);
        }
        if (!target) return false;
        return pushCatalogueDialog(i, [&] {
            return std::make_shared<popup::BuildPackagePopup>(target->market, target->language);
        });
    }
    if (type == "build-package-installation") {
        auto target = marketAndLanguage(m->parameters.get());
        auto packages = selectedPackages(m->parameters.get());
        if (!target || !packages) return false;
        return pushCatalogueDialog(i, [&] {
            return std::make_shared<popup::BuildInstallPopup>(target->market, target->language, *packages);
        });
    }
    if (type == "remove-build") {
        auto* kol = app::KolApp::instance();
        if (kol && kol->build()) pushCatalogueDialog(i, [] { return std::make_shared<popup::RemoveBuildPopup>(); }, false);
        return false;
    }
    if (type == "mode-toggle-preview") {
        pushPopup(std::make_shared<popup::ModeTogglePreviewPopup>());
        return false;
    }
    return false;
}

bool Dispatcher::pushCatalogueDialog(Intent& i, const std::function<std::shared_ptr<PopupBase>()>& make, bool success)
{
    std::shared_ptr<PopupBase> dialog;
    try {
        dialog = make();
    } catch (const std::exception&) {
        // A dialog that cannot use what it was given is not shown; the tap
        // that asked for it goes no further.
        return false;
    }
    if (!dialog) return false;
    pushPopup(dialog);
    if (success)
        i.dispatchEventWith(Intent::EVENT_SUCCESS, false, std::static_pointer_cast<platform::display::DisplayObject>(dialog));
    return true;
}

bool Dispatcher::mediaIntent(Intent& i)
{
    const auto& m = i.model();
    const std::string& type = *m->type;
    const std::string& s = *m->source;
    auto* app = application::core::Application::instance();
    const bool android = app && app->device() && app->device()->isAndroid();
    auto parameter = [&m](std::string_view name) -> std::optional<std::string> {
        if (!m->parameters) return std::nullopt;
        auto found = m->parameters->getParam(name);
        if (found.empty() || !found.front()) return std::nullopt;
        return found.front()->toString();
    };

    if (type == "video-online") {
        pushPopup(std::make_shared<popup::VideoOnlinePopup>(s));
        return true;
    }
    if (type == "pdf-online") {
        pushPopup(std::make_shared<popup::PdfOnlinePopup>(s));
        return true;
    }
    if (type == "video") {
        const auto path = resolveMediaSource(s);
        if (!path) return false;
        if (android) {
            // The system runs what it is handed: only a video of the app's own folders.
            if (!isVideoFileOfTheApp(*path)) return false;
            return util::VideoLauncher::play(*path);
        }
        auto popup = std::make_shared<popup::VideoPopup>(*path);
        if (auto title = i.title()) popup->title = *title;
        pushPopup(popup);
        return true;
    }
    // "webview-popup"
    if (android) return openExternalUrl(s);
    std::shared_ptr<popup::WebviewPopup> popup;
    if (parameter("local") == "true") {
        const auto path = resolveMediaSource(s);
        if (!path) return false;
        popup = std::make_shared<popup::WebviewPopup>(*path, true);
    } else {
        popup = std::make_shared<popup::WebviewPopup>(s);
    }
    if (auto title = i.title()) {
        popup->title = *title;
    } else if (auto title = parameter("title")) {
        popup->title = *title;
    }
    pushPopup(popup);
    return true;
}

// ---------------------------------------------------------------- popups

void Dispatcher::pushPopup(std::shared_ptr<PopupBase> popup)
{
    if (!popup) return;
    auto pin = lifeline().pin();
    std::shared_ptr<PopupBase> previous = _popups.empty() ? nullptr : _popups.back();
    if (previous) previous->stop();
    _popups.push_back(popup);

    if (auto dialog = std::dynamic_pointer_cast<DialogPopup>(popup)) {
        std::weak_ptr<DialogPopup> weak = dialog;
        _dialogSubscriptions.listenOnce(*dialog, PopupBase::EVENT_CLOSE,
                                        platform::guarded(*this, [this, weak](platform::Event&) {
                                            if (auto d = weak.lock()) popPopup(*d);
                                        }));
        if (auto* onStage = stage()) {
            dialog->open(*onStage);
        } else {
            dialog->open();
        }
        return;
    }

    popup->setAlpha(0);
    popup->connected = std::dynamic_pointer_cast<popup::PopupOwner>(
        std::static_pointer_cast<application::screen::Dispatcher>(shared_from_this()));
    addChild(popup);
    std::weak_ptr<PopupBase> weakPopup = popup;
    std::weak_ptr<PopupBase> weakPrevious = previous;
    auto tween = Tween::create(*popup, POPUP_FADE);
    tween->to("alpha", 1);
    tween->onComplete(platform::guarded(*this, [this, weakPopup, weakPrevious] {
        auto p = weakPopup.lock();
        if (!p || std::find(_popups.begin(), _popups.end(), p) == _popups.end()) return;
        if (auto prev = weakPrevious.lock(); prev && prev->stage()) prev->setVisible(false);
        if (_popups.back() == p) p->start();
    }));
    Juggler::main().add(tween);
}

bool Dispatcher::removeEntry(PopupBase& leaving)
{
    auto it = std::find_if(_popups.begin(), _popups.end(), [&](const auto& p) { return p.get() == &leaving; });
    if (it == _popups.end()) return false;
    _popups.erase(it);
    return true;
}

void Dispatcher::popPopup(PopupBase& leaving)
{
    auto pin = lifeline().pin();
    const bool wasTop = !_popups.empty() && _popups.back().get() == &leaving;
    auto held = std::static_pointer_cast<PopupBase>(leaving.shared_from_this());
    if (!removeEntry(leaving)) return;
    held->stop();
    // A fade-in still under way is abandoned.
    Juggler::main().removeTweens(held.get());
    std::shared_ptr<PopupBase> top = _popups.empty() ? nullptr : _popups.back();
    if (wasTop && top) top->setVisible(true);

    auto startTop = [this, wasTop](const std::shared_ptr<PopupBase>& candidate) {
        if (!wasTop || !candidate || !candidate->stage()) return;
        if (_popups.empty() || _popups.back() != candidate) return;
        candidate->start();
    };

    if (dynamic_cast<DialogPopup*>(held.get())) {
        startTop(top);
        return;
    }
    std::weak_ptr<PopupBase> weakTop = top;
    auto tween = Tween::create(*held, POPUP_FADE);
    tween->to("alpha", 0);
    tween->onComplete(platform::guarded(*this, [held, weakTop, startTop] {
        if (held->parent()) {
            held->removeFromParent(true);
        } else {
            held->dispose();
        }
        startTop(weakTop.lock());
    }));
    Juggler::main().add(tween);
}

// ---------------------------------------------------------------- splash

void Dispatcher::_removeSplash(bool instant)
{
    if (!_splash) return;
    auto splash = _splash;
    Juggler::main().removeTweens(splash.get());
    auto finish = [this, splash, instant] {
        if (_splash != splash) return;
        if (splash->texture()) splash->texture()->dispose();
        if (splash->stage()) {
            splash->removeFromParent(true);
        } else {
            splash->dispose();
        }
        _splash.reset();
        if (!instant) dispatchEventWith(EVENT_FIRST_SCREEN);
    };
    if (instant) {
        finish();
        return;
    }
    auto tween = Tween::create(*splash, SPLASH_FADE);
    tween->to("alpha", 0);
    tween->onComplete(platform::guarded(*this, finish));
    Juggler::main().add(tween);
}

void Dispatcher::dispose()
{
    auto pin = lifeline().pin();
    _removeSplash(true);
    // Full-screen popups go with the children; open dialogs stay in the
    // pop-up layer until the display engine goes.
    _dialogSubscriptions.clear();
    _popups.clear();
    disposeStartup();
    application::screen::component::ContextMenu::disposeAll();
    _navigatorSubscription.clear();
    if (auto nav = std::exchange(_screenNavigator, nullptr)) nav->dispose();
    _themeSubscription.clear();
    if (auto theme = std::exchange(_velmoTheme, nullptr)) theme->dispose();
    _theme.reset();
    if (auto kol = std::exchange(_kolApp, nullptr)) kol->dispose();
    if (auto* kol = app::KolApp::instance()) kol->dispose();
    application::screen::Dispatcher::dispose();
}

} // namespace screen
