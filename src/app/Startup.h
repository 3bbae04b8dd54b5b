#pragma once

#include "platform/core/Subscriptions.h"
#include "platform/display/Sprite.h"

#include <memory>

namespace application::update {
class Updater;
}
namespace platform::display {
class MovieClip;
}
namespace screen::tmpl {
class TemplateMarket;
}

namespace app {

class KolApp;
class Migration;

// The start-up sequence the screen root adds over its splash. Once on the
// stage it migrates older installations' leftovers, makes the app object and
// loads it, runs the update checks once (an update dialog for each offer,
// one at a time), and ends in one of three ways: with a valid catalogue it
// sends "complete" with a new ScreenNavigator over the catalogue's
// navigation (the update service joins the service provider at that
// navigator's first "change"); without one it shows the market screen
// inside itself, hidden until each "ready", which also sends
// "dispose-splash"; when the app object fails it opens the start-up error
// dialog. While a broken catalogue is being wiped for more than 2000 ms a
// small loader shows.
//
// The sequence owns the app object it made until the screen root takes it
// over (releaseApp()), which the root does whenever it lets the sequence go.
class Startup final : public platform::display::Sprite {
public:
    static constexpr const char* EVENT_COMPLETE = "complete";
    static constexpr const char* EVENT_DISPOSE_SPLASH = "dispose-splash";

    Startup();
    ~Startup() override;

    // Nothing: the screens inside lay themselves out.
    void draw() {}

    // The app object this sequence made, handed over; none afterwards.
    std::shared_ptr<KolApp> releaseApp();

    const std::shared_ptr<screen::tmpl::TemplateMarket>& marketTemplate() const { return _marketTemplate; }
    const std::shared_ptr<platform::display::MovieClip>& loader() const { return _anim; }
    const std::shared_ptr<KolApp>& app() const { return _app; }
    // The update chain while it runs.
    const std::shared_ptr<application::update::Updater>& updater() const { return _updater; }
    // What the catalogue check decided at the end of the load; fixed from then on.
    bool catalogueValid() const { return _catalogueValid; }

    // Drops the loader and the market screen, the migration and the chain,
    // then goes with its children (a market screen still shown among them).
    void dispose() override;

private:
    void onAddedToStage();
    void onMigrated();
    void onLoaded();
    void onOffer(platform::Event& event);
    void onChecked();
    void showMarket();
    void onCleanup();
    void onError();
    void removeLoader();

    std::shared_ptr<screen::tmpl::TemplateMarket> _marketTemplate;
    std::shared_ptr<platform::display::MovieClip> _anim;
    std::shared_ptr<Migration> _migration;
    std::shared_ptr<KolApp> _app;
    std::shared_ptr<application::update::Updater> _updater;
    bool _begun = false;
    bool _catalogueValid = false;
    platform::Subscriptions _stageSubscription;
    platform::Subscriptions _migrationSubscriptions;
    platform::Subscriptions _appSubscriptions;
    platform::Subscriptions _updaterSubscriptions;
    platform::Subscriptions _marketSubscriptions;
};

} // namespace app
