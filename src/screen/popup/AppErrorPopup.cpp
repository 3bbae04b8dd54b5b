/*
 * Builds the start-up failure dialog and runs its two ways to an application restart. _initialize
 * stacks the texts, a hidden loader and both buttons; the restart button calls the application
 * directly, while the reset button goes through onReset, which starts the clearing and waits.
 * Completion and the error event both end in finish, where _finished lets the restart through
 * once.
 */
#include "screen/popup/AppErrorPopup.h"

#include "app/KolApp.h"
#include "application/core/Application.h"
#include "platform/display/MovieClip.h"
#include "platform/ui/Button.h"
#include "screen/ScreenMath.h"
#include "screen/theme/VelmoTheme.h"

namespace screen::popup {

using screen::theme::VelmoTheme;

void AppErrorPopup::_initialize()
{
    StandardDialogPopup::_initialize();
    addHeadline(text("dialogue-app-error-headline"), 5 * scale);
    addCopy(text("dialogue-app-error-copy"), 20 * scale);
    if (auto theme = VelmoTheme::current()) {
        auto loader = theme->getLoaderAnimation();
        loader->setScale(0.5 * scale);
        // The loader is placed at _y without moving _y on, so it reserves no height of its own
        // here.
        loader->setPosition(roundHalfUp((_innerWidth - loader->width()) / 2), _y);
        loader->setVisible(false);
        _content->addChild(loader);
        _loader = loader;
    }
    _reset = addButton(text("dialogue-button-reset-app"), 10 * scale);
    _restart = addButton(text("dialogue-button-restart-app"), 0);
    _reset->addEventListener(platform::ui::Button::EVENT_TRIGGERED,
                             platform::makeListener(platform::guarded(*this, [this](platform::Event&) { onReset(); })));
    _restart->addEventListener(platform::ui::Button::EVENT_TRIGGERED,
                               platform::makeListener(platform::guarded(*this, [](platform::Event&) {
                                   if (auto* app = application::core::Application::instance()) app->restart();
                               })));
    fitTo(*_restart);
}

void AppErrorPopup::onReset()
{
    auto pin = lifeline().pin();
    _reset->setVisible(false);
    _restart->setVisible(false);
    if (_loader) {
        _loader->setVisible(true);
        fitTo(*_loader);
    }
    auto* kol = app::KolApp::instance();
    // With no app object there is no clearAll to wait for, so the restart follows at once.
    if (!kol) {
        finish();
        return;
    }
    // Its own listener only: whoever else listens on the app object stays.
    _appSubscription.listenOnce(*kol, app::KolApp::EVENT_ERROR,
                                platform::guarded(*this, [this](platform::Event&) { finish(); }));
    // Called after the error listener is in place, so an error raised during this call also
    // reaches finish.
    kol->clearAll(platform::guarded(*this, [this] { finish(); }));
}

void AppErrorPopup::finish()
{
    if (_finished) return;
    _finished = true;
    _appSubscription.clear();
    if (auto* app = application::core::Application::instance()) app->restart();
}

} // namespace screen::popup
