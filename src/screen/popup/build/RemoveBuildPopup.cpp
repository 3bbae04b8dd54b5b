/*
 * Shows a question with a hidden loader in the same place, swaps the two on confirmation, and
 * restarts the application when the app's clearing has ended. _removing makes the confirmation
 * one-way, and _restarted lets the first of the two possible endings, callback or error event,
 * trigger the restart while a second one is ignored.
 */
#include "screen/popup/build/RemoveBuildPopup.h"

#include "app/KolApp.h"
#include "application/core/Application.h"
#include "platform/display/MovieClip.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "screen/ScreenMath.h"
#include "screen/component/market/MarketText.h"
#include "screen/popup/InstallationFlag.h"
#include "screen/theme/VelmoTheme.h"

#include <cmath>
#include <stdexcept>

namespace screen::popup {

using screen::theme::VelmoTheme;

RemoveBuildPopup::RemoveBuildPopup(double popupWidth, double popupHeight, double scale)
    : StandardDialogPopup(popupWidth, popupHeight, scale)
{
    // Checked at construction, so the dialog cannot exist without a build object to remove.
    auto* app = app::KolApp::instance();
    if (!app || !app->build()) throw std::logic_error("Cannot remove build without a build installed");
}

RemoveBuildPopup::~RemoveBuildPopup() = default;

void RemoveBuildPopup::_initialize()
{
    _swapInstallationContext = takeInstallationFlag();
    StandardDialogPopup::_initialize();
    addHeadline(text("dialogue-remove-catalogue-headline"), 5 * scale);

    _loader = screen::component::market::loaderAnimation(0.5 * scale);
    _loader->setX(roundHalfUp((_innerWidth - _loader->width()) / 2));
    // _y is read after the headline and before the copy is added, so the loader takes the place of
    // the question it later replaces.
    _loader->setY(_y);
    _loader->setVisible(false);
    _content->addChild(_loader);

    _copy = addCopy(text("dialogue-remove-catalogue-copy"), 20 * scale);
    _confirm = addButton(text("dialogue-remove-catalogue-button"), 10 * scale);
    _abort = addButton(text("dialogue-button-abort"), 0);
    _confirm->addEventListener(platform::ui::Button::EVENT_TRIGGERED,
                               platform::makeListener(platform::guarded(*this, [this](platform::Event&) { confirm(); })));
    _abort->addEventListener(platform::ui::Button::EVENT_TRIGGERED,
                             platform::makeListener(platform::guarded(*this, [this](platform::Event&) {
                                 if (!_removing) close();
                             })));
    fitTo(*_abort);
}

void RemoveBuildPopup::confirm()
{
    if (_removing) return;
    auto* app = app::KolApp::instance();
    if (!app) return;
    _removing = true;
    _loader->setVisible(true);
    _copy->setVisible(false);
    _confirm->setVisible(false);
    _abort->setVisible(false);
    // Computed from the loader, as the hidden copy and buttons lie further down. With paddings of
    // 20, a loader at 50 and 60 high gives 150.
    popupHeight = std::ceil(paddingTop + _loader->y() + _loader->height() + paddingBottom);
    draw();
    // A failed clear ends with the app's "error" instead of the callback:
    // either way the app restarts.
    _appSubscription.listen(*app, app::KolApp::EVENT_ERROR,
                            platform::guarded(*this, [this](platform::Event&) { removed(); }));
    // Called after the error listener is in place, so that a failure during the call itself is not
    // missed.
    app->clearAll(platform::guarded(*this, [this] { removed(); }));
}

void RemoveBuildPopup::removed()
{
    if (_restarted) return;
    _restarted = true;
    // Ends the listening before the restart, as the outcome is settled.
    _appSubscription.clear();
    if (auto* application = application::core::Application::instance()) application->restart();
}

void RemoveBuildPopup::dispose()
{
    _appSubscription.clear();
    // The exchange gives the flag back at most once, and only if _initialize took it.
    if (std::exchange(_swapInstallationContext, false)) giveInstallationFlag();
    _copy.reset();
    _confirm.reset();
    _abort.reset();
    _loader.reset();
    StandardDialogPopup::dispose();
}

} // namespace screen::popup
