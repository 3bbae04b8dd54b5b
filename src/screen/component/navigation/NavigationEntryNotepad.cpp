/*
 * Adds a product count bubble to the flat entry. On the first arrival on the stage it creates the
 * notepad, gives it to the app, shows the current count and listens for changes. Each count goes
 * through setProductCount(), which makes the bubble's three parts when they are first needed, sets
 * the text and has _layout() hide or place them.
 */
#include "screen/component/navigation/NavigationEntryNotepad.h"

#include "app/KolApp.h"
#include "app/Notepad.h"
#include "application/utils/ScaleUtil.h"
#include "model/base/ThemeScale.h"
#include "platform/display/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "screen/ScreenMath.h"
#include "screen/theme/VelmoTheme.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace screen::component::navigation {

using application::utils::scaled;
using screen::theme::VelmoTheme;

NavigationEntryNotepad::~NavigationEntryNotepad() = default;

void NavigationEntryNotepad::onAddedToStage()
{
    NavigationEntryFlat::onAddedToStage();
    // An entry can reach the stage more than once; the flag keeps a later arrival from replacing
    // the app's notepad. It is set before the app is looked up, so a first arrival without an app
    // is not made up for later.
    if (_notepadMade) return;
    _notepadMade = true;
    auto* app = app::KolApp::instance();
    if (!app) return;
    auto notepad = std::make_shared<app::Notepad>();
    app->setNotepad(notepad);
    setProductCount(double(notepad->getProductCount()));
    _notepadSubscription.listen(*notepad, app::Notepad::EVENT_CHANGE,
                                platform::guarded(*this, [this](platform::Event& e) {
                                    // A change event whose data is not a std::size_t leaves the
                                    // shown count as it is.
                                    if (const auto* count = e.dataAs<std::size_t>()) setProductCount(double(*count));
                                }));
}

void NavigationEntryNotepad::setProductCount(double count)
{
    if (std::isnan(count)) return;
    if (!_rendered) _renderBubble();
    // The label is missing when there was no theme to render with, and also after dispose(), which
    // drops the parts but leaves _rendered set.
    if (!_bubbleText) return;
    // From 1000 on the text stays the same, which limits how wide the bubble grows; below that the
    // cast drops any fraction.
    _bubbleText->setText(count >= 1000 ? std::string("> 1000") : std::to_string(static_cast<long long>(count)));
    _layout();
}

void NavigationEntryNotepad::_renderBubble()
{
    auto theme = VelmoTheme::current();
    if (!theme) return;
    // Set only once a theme is there, so a count that comes too early leaves the bubble to be made
    // at a later one.
    _rendered = true;
    const double s = theme->scale();
    if (const auto* body = theme->getTexture("navigation-item-notepad-bubble")) {
        _bubbleBackground = body->makeSkin(theme->definitionScale());
    } else {
        _bubbleBackground = std::make_shared<platform::display::Sprite>();
    }
    _bubbleBackground->setHeight(scaled(25, s));
    _bubbleBackground->setY(scaled(10, s));
    _bubbleBackground->setTouchable(false);
    auto tail = theme->getTexture("navigation-item-notepad-bubble-tail")
                    ? theme->getTexture("navigation-item-notepad-bubble-tail")->makeSkin(theme->definitionScale())
                    : std::make_shared<platform::display::Sprite>();
    _bubbleTail = tail;
    // The tail starts 3 above the body's lower edge, so the two overlap without a gap: a body at y
    // 10 with height 25 puts it at 32.
    _bubbleTail->setY(roundHalfUp(_bubbleBackground->y() + _bubbleBackground->height() - 3));
    _bubbleTail->setTouchable(false);
    _bubbleText = std::make_shared<platform::ui::Label>();
    theme->applyNamedFormatOnProperties(_bubbleText->textProperties(), false, "arial-bold-white");
    _bubbleText->setY(roundHalfUp(_bubbleBackground->y() + 2 * s));
    _bubbleText->setTouchable(false);
    // Order matters: the tail lies under the body and the text on top of both.
    addChild(_bubbleTail);
    addChild(_bubbleBackground);
    addChild(_bubbleText);
}

// Needs the three parts to exist. The label is validated first because its new width decides the
// size and place of the body.
void NavigationEntryNotepad::_layout()
{
    _bubbleText->validate();
    const bool show = _bubbleText->text() != "0";
    for (auto* part : {_bubbleBackground.get(), _bubbleTail.get(), static_cast<platform::display::DisplayObject*>(_bubbleText.get())})
        part->setVisible(show);
    if (!show) return;
    const double s = model::base::ThemeScale::current().scale();
    const double labelWidth = _bubbleText->width();
    // At scale 1 a label 9 wide gives 17, so the minimum of 31 holds; one 40 wide gives 48.
    const double bodyWidth = std::max(roundHalfUp(labelWidth + 8), double(scaled(31, s)));
    _bubbleBackground->setWidth(bodyWidth);
    const double buttonWidth = _button ? _button->width() : width();
    // The body keeps 10 x scale from the button's right edge: with a button of 100 and a body of
    // 31, x is 59.
    _bubbleBackground->setX(roundHalfUp(buttonWidth - (bodyWidth + 10 * s)));
    _bubbleText->setX(roundHalfUp(_bubbleBackground->x() + bodyWidth / 2 - labelWidth / 2 - 2));
    _bubbleTail->setX(roundHalfUp(0.48 * buttonWidth));
}

void NavigationEntryNotepad::dispose()
{
    // Unsubscribed first, so that no change event arrives while the parts are being dropped.
    _notepadSubscription.clear();
    _bubbleBackground.reset();
    _bubbleTail.reset();
    _bubbleText.reset();
    NavigationEntryFlat::dispose();
}

} // namespace screen::component::navigation
