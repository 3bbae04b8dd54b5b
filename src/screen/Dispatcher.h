#pragma once

#include "application/core/Boot.h"
#include "application/screen/Dispatcher.h"
#include "platform/core/Subscriptions.h"
#include "screen/popup/PopupBase.h"

#include <memory>
#include <vector>

namespace platform::display {
class Image;
}

namespace screen::theme {
class VelmoTheme;
}

namespace screen::navigator {
class ScreenNavigator;
}

namespace screen {

class Intent;

// The app's screen root. It registers the app's typefaces, waits for the
// theme before it reports "initialized", shows the splash picture while the
// start-up runs, receives the screen navigator, routes every Intent of the
// app by its type, and keeps the popup stack over the navigator.
//
// Children, bottom to top: the navigator, the splash, the full-screen
// popups in stack order. Dialogs live in the stage's pop-up layer.
//
// Popup stack: only the top popup is started. A full-screen popup fades in
// over 0.25 s (the one below is hidden when that ends); popping it fades it
// out over 0.25 s, then it is removed and disposed and the new top started.
// A dialog opens itself and is popped on its "close". popPopup takes off
// exactly the popup that leaves, wherever it stands.
class Dispatcher final : public application::screen::Dispatcher, public popup::PopupOwner {
public:
    static constexpr double POPUP_FADE = 0.25;
    static constexpr double SPLASH_FADE = 0.5;

    // `splash` makes the start-up picture the root shows at start.
    explicit Dispatcher(application::core::Boot::PictureFactory splash = {});
    ~Dispatcher() override;

    // None before the start-up hands one over, and after stop() or dispose().
    const std::shared_ptr<navigator::ScreenNavigator>& screenNavigatior() const { return _screenNavigator; }
    const std::shared_ptr<theme::VelmoTheme>& theme() const { return _velmoTheme; }

    void start() override;
    void stop() override;
    void draw() override;

    // Routes by the intent model's type; see the table in the source.
    bool intent(Intent& intent);

    void pushPopup(std::shared_ptr<popup::PopupBase> popup);
    // Takes exactly that popup off the stack; one not on it is ignored.
    void popPopup(popup::PopupBase& leaving) override;
    const std::vector<std::shared_ptr<popup::PopupBase>>& popups() const { return _popups; }

    // The start-up sequence's hand-over of the navigator: only while the
    // root runs (otherwise the navigator is disposed). It goes under
    // everything, the root draws, and the splash fades at its first "change".
    void _onStartup(std::shared_ptr<navigator::ScreenNavigator> navigator);

    const std::shared_ptr<platform::display::Image>& splash() const { return _splash; }
    // Fades the splash out over 0.5 s (a second call starts the fade again
    // from the current alpha), or at once.
    void _removeSplash(bool instant = false);

    void dispose() override;

protected:
    void _initialize() override;

private:
    void _scaleSplash();
    // The rows of the media and web types (source not empty).
    bool mediaIntent(Intent& intent);
    bool removeEntry(popup::PopupBase& leaving);

    application::core::Boot::PictureFactory _splashFactory;
    std::shared_ptr<navigator::ScreenNavigator> _screenNavigator;
    std::shared_ptr<platform::display::Image> _splash;
    std::vector<std::shared_ptr<popup::PopupBase>> _popups;
    std::shared_ptr<theme::VelmoTheme> _velmoTheme;
    platform::Subscriptions _themeSubscription;
    platform::Subscriptions _navigatorSubscription;
    platform::Subscriptions _dialogSubscriptions;
};

} // namespace screen
