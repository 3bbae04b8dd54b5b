/*
 * Keeps a back button in step with an inner navigator. follow() stores the back action and listens
 * for changes, which lead to show() or hide(). show() builds a new button when the bar's control
 * under the key is not the held one. A button takes the back action at its making, so follow() has
 * to come before the first show().
 */
#include "screen/component/BarBackButton.h"

#include "app/KolApp.h"
#include "platform/ui/Button.h"
#include "screen/navigator/ContextMenu.h"
#include "screen/navigator/HorizontalScreenNavigator.h"
#include "screen/theme/VelmoTheme.h"

#include <cmath>
#include <utility>

namespace screen::component {

BarBackButton::BarBackButton(std::string key, double scale, Bar bar)
    : _key(std::move(key)), _scale(scale), _bar(std::move(bar))
{
}

void BarBackButton::follow(navigator::HorizontalScreenNavigator& screens, const platform::Disposable& owner)
{
    // Both callbacks hold raw pointers, so `owner` must end no later than this object and the
    // navigator. The button's state is first set at the next "change", not here.
    navigator::HorizontalScreenNavigator* target = &screens;
    _back = platform::guarded(owner, [target] { target->back(); });
    screens.addEventListener(navigator::HorizontalScreenNavigator::EVENT_CHANGE,
                             platform::makeListener(platform::guarded(owner, [this, target](platform::Event&) {
                                 if (target->canBackScroll()) {
                                     show();
                                 } else {
                                     hide();
                                 }
                             })));
}

void BarBackButton::show()
{
    const auto bar = _bar ? _bar() : nullptr;
    if (!bar) return;
    if (!_button || bar->getControl(_key) != _button) {
        auto theme = screen::theme::VelmoTheme::current();
        if (!theme) return;
        _button = theme->getButtonBack();
        _button->setX(std::round(7 * _scale));
        const auto* kol = app::KolApp::instance();
        _button->setLabel((kol ? kol->getGlobalText("button-back").value_or("") : std::string()) + " ");
        // The listener keeps its own copy of the action, so a later follow() does not change a
        // button already made.
        auto back = _back;
        _button->addEventListener(platform::ui::Button::EVENT_TRIGGERED, platform::makeListener([back](platform::Event&) {
                                      if (back) back();
                                  }));
        bar->addControl(_key, _button);
        _button->validate();
        // Centred once validate() has run: a menu height of 60 and a button height of 41 give
        // round(9.5) = 10.
        _button->setY(std::round((bar->menuHeight() - _button->height()) * 0.5));
    }
    _button->setVisible(true);
}

void BarBackButton::hide()
{
    if (_button) _button->setVisible(false);
}

void BarBackButton::dispose()
{
    // The bar is fetched before _bar is cleared; after that show() finds no bar and does nothing.
    const auto bar = _bar ? _bar() : nullptr;
    if (bar && _button && bar->getControl(_key) == _button) bar->removeControl(_key);
    _button.reset();
    _back = {};
    _bar = {};
}

} // namespace screen::component
