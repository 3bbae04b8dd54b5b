/*
 * Drives the start as a chain of events: reaching the stage starts the migration, its completion
 * makes and loads the app object, the loaded app's updater runs its check, and the end of that
 * check leads to the navigator event or the market screen. onMigrated(), onLoaded() and
 * onChecked() first clear the subscriptions that led to them, so a step is not entered twice.
 * Finished helpers are taken out of their members before they are disposed, which leaves dispose()
 * only what is still running.
 */
#include "app/Startup.h"

#include "app/KolApp.h"
#include "app/Migration.h"
#include "application/core/Application.h"
#include "application/service/ServiceProvider.h"
#include "application/update/Updater.h"
#include "model/resources/ModelResources.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Stage.h"
#include "screen/navigator/ScreenNavigator.h"
#include "screen/popup/AppErrorPopup.h"
#include "screen/template/market/TemplateMarket.h"
#include "screen/theme/VelmoTheme.h"
#include "update/UpdateOfferHandler.h"
#include "update/UpdateService.h"

#include <utility>

namespace app {

using screen::navigator::ScreenNavigator;

namespace {

// At the navigator's first "change" the hourly update service joins the
// service provider. The listener belongs to the navigator alone: the
// sequence is gone by then.
void addUpdateServiceAtFirstChange(const std::shared_ptr<ScreenNavigator>& navigator)
{
    // The listener needs its own pointer to remove itself, but that pointer exists only once the
    // lambda is built, so the lambda captures this shared slot and the slot is filled afterwards.
    // It holds a weak pointer because a strong one would make the listener own itself and never be
    // freed.
    auto self = std::make_shared<std::weak_ptr<const platform::ListenerFn>>();
    std::weak_ptr<ScreenNavigator> weakNavigator = navigator;
    auto listener = platform::makeListener([self, weakNavigator](platform::Event&) {
        auto nav = weakNavigator.lock();
        auto me = self->lock();
        if (!nav || !me) return;
        // Removed before the service is added, so a later "change" adds no second one. The strong
        // pointer in me keeps the running listener alive after the navigator has let it go.
        nav->removeEventListener(ScreenNavigator::EVENT_CHANGE, me);
        auto* application = application::core::Application::instance();
        if (application && application->serviceProvider())
            application->serviceProvider()->add(std::make_shared<update::UpdateService>());
    });
    *self = listener;
    navigator->addEventListener(ScreenNavigator::EVENT_CHANGE, listener);
}

} // namespace

Startup::Startup()
{
    _stageSubscription.listen(*this, EVENT_ADDED_TO_STAGE, platform::guarded(*this, [this](platform::Event&) {
                                  onAddedToStage();
                              }));
}

Startup::~Startup() = default;

std::shared_ptr<KolApp> Startup::releaseApp()
{
    // Cleared before the handover, so events of an app object that now belongs to the caller no
    // longer move this sequence.
    _appSubscriptions.clear();
    return std::exchange(_app, nullptr);
}

void Startup::onAddedToStage()
{
    // The root adds the sequence once per start.
    if (_begun) return;
    _begun = true;
    auto pin = lifeline().pin();
    _migration = std::make_shared<Migration>();
    // Listening starts before migrate(), so a completion sent from inside that call is not missed.
    _migrationSubscriptions.listen(*_migration, Migration::EVENT_COMPLETE,
                                   platform::guarded(*this, [this](platform::Event&) { onMigrated(); }));
    _migration->migrate();
}

void Startup::onMigrated()
{
    _migrationSubscriptions.clear();
    if (auto migration = std::exchange(_migration, nullptr)) migration->dispose();
    try {
        _app = std::make_shared<KolApp>();
    } catch (const std::exception&) {
        // Another app object still exists, or there is no application: the
        // start cannot go on, and the user is offered the way out.
        onError();
        return;
    }
    // The three listeners are in place before load(), because an event sent from inside it would
    // otherwise be lost. onCleanup() leaves them on, so the build or error event that follows
    // still arrives.
    _appSubscriptions.listen(*_app, KolApp::EVENT_LOAD_BUILD,
                             platform::guarded(*this, [this](platform::Event&) { onLoaded(); }));
    _appSubscriptions.listen(*_app, KolApp::EVENT_LOAD_CLEANUP,
                             platform::guarded(*this, [this](platform::Event&) { onCleanup(); }));
    _appSubscriptions.listen(*_app, KolApp::EVENT_ERROR, platform::guarded(*this, [this](platform::Event&) { onError(); }));
    _app->load();
}

void Startup::onLoaded()
{
    // Only this sequence's listeners go: others may listen on the app object.
    _appSubscriptions.clear();
    // Read once, before the updater runs, so nothing the checks do to the build can change the
    // branch taken in onChecked(). A missing build counts as invalid.
    _catalogueValid = _app->build() && _app->build()->isValid();
    _updater = _app->getUpdater(true);
    _updaterSubscriptions.listen(*_updater, application::update::Updater::HAS_UPDATE,
                                 platform::guarded(*this, [this](platform::Event& e) { onOffer(e); }));
    _updaterSubscriptions.listen(*_updater, application::update::Updater::EVENT_COMPLETE,
                                 platform::guarded(*this, [this](platform::Event&) { onChecked(); }));
    // The chain may finish inside check(), and then it is gone.
    auto chain = _updater;
    chain->check();
}

void Startup::onOffer(platform::Event& event)
{
    // Held weakly, so an open offer does not keep the chain alive; if the chain has ended by the
    // time of the answer, nothing is resumed.
    std::weak_ptr<application::update::Updater> weakChain = _updater;
    update::handleUpdateOffer(event.data(), platform::guarded(*this, [weakChain] {
                                  if (auto chain = weakChain.lock()) chain->resume();
                              }));
}

void Startup::onChecked()
{
    _updaterSubscriptions.clear();
    if (auto chain = std::exchange(_updater, nullptr)) chain->dispose();
    if (!_catalogueValid) {
        showMarket();
        return;
    }
    std::vector<ScreenNavigator::Item> navigation;
    // A link missing anywhere on this path leaves the item list empty, and the navigator is still
    // made and sent.
    if (_app && _app->resources() && _app->resources()->model() && _app->resources()->model()->navigation)
        navigation = *_app->resources()->model()->navigation;
    auto navigator = std::make_shared<ScreenNavigator>(std::move(navigation));
    // Attached before the dispatch below, since a receiver of the navigator may cause its first
    // "change" while handling that event.
    addUpdateServiceAtFirstChange(navigator);
    dispatchEventWith(EVENT_COMPLETE, false, navigator);
}

void Startup::showMarket()
{
    removeLoader();
    auto* onStage = stage();
    if (!onStage) return;
    auto theme = screen::theme::VelmoTheme::current();
    auto market = std::make_shared<screen::tmpl::TemplateMarket>(onStage->stageWidth(), onStage->stageHeight(),
                                                                 theme ? theme->scale() : 1.0);
    _marketTemplate = market;
    // A market that reports no ready state must not be hidden, because only this listener makes it
    // visible again. The listener is attached before draw() and start(), so an event sent from
    // within either is caught.
    if (market->dispatchesReadyState()) {
        market->setVisible(false);
        std::weak_ptr<screen::tmpl::TemplateMarket> weakMarket = market;
        _marketSubscriptions.listen(*market, screen::tmpl::TemplateMarket::EVENT_READY,
                                    platform::guarded(*this, [this, weakMarket](platform::Event&) {
                                        dispatchEventWith(EVENT_DISPOSE_SPLASH);
                                        if (auto m = weakMarket.lock()) m->setVisible(true);
                                    }));
    }
    addChild(market);
    market->draw();
    market->start();
}

void Startup::onCleanup()
{
    auto theme = screen::theme::VelmoTheme::current();
    if (!theme || _anim) return;
    _anim = theme->getLoaderAnimation();
    _anim->setScale(0.25);
    // The offset is twice the size read after scaling: a reported width of 50 puts the loader at x
    // 100.
    _anim->setPosition(2 * _anim->width(), 2 * _anim->height());
    addChild(_anim);
}

void Startup::onError()
{
    // Also reached from onMigrated() when the app object could not be made; then there is no app
    // subscription to clear. An existing _app stays in its member for releaseApp() or dispose().
    _appSubscriptions.clear();
    removeLoader();
    auto popup = std::make_shared<screen::popup::AppErrorPopup>();
    if (auto* onStage = stage()) {
        popup->open(*onStage);
    } else {
        popup->open();
    }
}

void Startup::removeLoader()
{
    // The member is emptied first, so a repeated call does nothing and a later cleanup event can
    // show a new loader.
    if (auto anim = std::exchange(_anim, nullptr)) anim->removeFromParent(true);
}

void Startup::dispose()
{
    if (isDisposed()) return;
    auto pin = lifeline().pin();
    // Each group of subscriptions is cleared before the object it listens to is disposed or
    // dropped, so an event sent during disposal starts no further step.
    _stageSubscription.clear();
    _migrationSubscriptions.clear();
    if (auto migration = std::exchange(_migration, nullptr)) migration->dispose();
    _updaterSubscriptions.clear();
    if (auto chain = std::exchange(_updater, nullptr)) chain->dispose();
    _appSubscriptions.clear();
    _marketSubscriptions.clear();
    _anim.reset();
    _marketTemplate.reset();
    platform::display::Sprite::dispose();
    // An app object nobody took over goes with the sequence, after the
    // screens that used it.
    if (auto kol = std::exchange(_app, nullptr)) kol->dispose();
}

} // namespace app
