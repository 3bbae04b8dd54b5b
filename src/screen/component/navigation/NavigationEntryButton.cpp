/*
 * Builds the labelled entry and the flat picture entry of the navigation bar on demand. Both
 * validate() and the arrival on the stage lead to build(), which runs once: it calls the virtual
 * _buildButton(), copies the activation state to the button and registers the tap listener. From
 * then on activate() and deactivate() keep the button's selected look in step with the base
 * class's flag. The label format is shared by the labelled entries and depends on the UI scale.
 */
#include "screen/component/navigation/NavigationEntryButton.h"

#include "app/KolApp.h"
#include "application/utils/ScaleUtil.h"
#include "model/base/ThemeScale.h"
#include "model/resources/ModelNavigationItem.h"
#include "platform/display/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "screen/ScreenMath.h"
#include "screen/theme/VelmoTheme.h"
#include "util/TextureManager.h"

#include <cmath>

namespace screen::component::navigation {

using application::utils::scaled;
using screen::theme::VelmoTheme;

std::optional<platform::display::TextFormat> NavigationEntryButton::_textFormat;

namespace {

double uiScale()
{
    return model::base::ThemeScale::current().scale();
}

double definitionScale()
{
    return model::base::ThemeScale::current().definitionScale();
}

} // namespace

const platform::display::TextFormat& NavigationEntryButton::textFormat()
{
    // Made once per UI scale: a restart on another stage size makes it anew.
    static double madeFor = 0;
    // The optional is static and is refilled in place, so a reference returned earlier shows the
    // new format after a change of scale.
    if (!_textFormat || madeFor != uiScale()) {
        madeFor = uiScale();
        platform::display::TextFormat f;
        f.font = VelmoTheme::FONT_ARIAL;
        f.size = int(scaledBy(FONT_SIZE, uiScale()));
        f.color = LABEL_COLOR;
        f.align = platform::display::TextAlign::Center;
        _textFormat = f;
    }
    return *_textFormat;
}

NavigationEntryButton::NavigationEntryButton(Item item, std::shared_ptr<util::TextureManager> textures,
                                             double defaultHeight)
    : NavigationEntry(std::move(item), std::move(textures), defaultHeight)
{
    textFormat();
}

NavigationEntryButton::~NavigationEntryButton() = default;

void NavigationEntryButton::onAddedToStage()
{
    NavigationEntry::onAddedToStage();
    build();
}

// Kept out of the constructor, where the virtual _buildButton() would not reach a derived class's
// version.
void NavigationEntryButton::build()
{
    if (_built) return;
    _built = true;
    _buildButton();
    // activate() may have run before there was a button; its state is caught up here.
    if (_button) _button->setSelected(_isActivated);
    _registerButtonListener();
}

std::shared_ptr<platform::display::Image> NavigationEntryButton::itemImage(const Item& item, const char* suffix) const
{
    if (!_textures || !item || !item->type) return nullptr;
    // The texture name is the type followed by the suffix: type "news" with "-normal" asks for
    // "news-normal".
    return _textures->getImage(*item->type + suffix);
}

bool NavigationEntryButton::hasUpdateAccessory(const Item& item)
{
    if (!item || !item->accessories) return false;
    auto it = item->accessories->find("update");
    // The key alone is not enough; its value must be set as well.
    return it != item->accessories->end() && it->second;
}

void NavigationEntryButton::_buildButton()
{
    const double s = uiScale();
    const double d = definitionScale();
    _button = std::make_shared<platform::ui::Button>();
    _button->setSize(scaled(WIDTH, s), scaled(HEIGHT, s));
    _button->setPaddingLeft(scaled(LABEL_PADDING, s));
    _button->setPaddingRight(scaled(LABEL_PADDING, s));
    _button->setLabel(_model && _model->text ? *_model->text : std::string());
    auto& properties = _button->defaultLabelProperties();
    properties.textFormat = textFormat();
    properties.wordWrap = true;
    if (auto theme = VelmoTheme::current()) {
        if (const auto* active = theme->getTexture("navigation-item-active"))
            _button->setDefaultSelectedSkin(active->makeSkin(theme->definitionScale()));
    }
    // The active icon is looked up only when there is a normal one, so an item without a normal
    // picture shows its label alone in both states.
    if (auto normal = itemImage(_model, "-normal")) {
        normal->setScale(d);
        _button->setDefaultIcon(normal);
        _button->setIconPosition(platform::ui::Button::IconPosition::Top);
        _button->setVerticalAlign(platform::ui::VerticalAlign::Top);
        if (auto active = itemImage(_model, "-active")) {
            active->setScale(d);
            _button->setDefaultSelectedIcon(active);
        }
    }
    addChild(_button);

    if (hasUpdateAccessory(_model)) {
        auto* app = app::KolApp::instance();
        // With an update already known the badge is added at once; otherwise the entry waits for
        // the app's event. Without an app there is no badge.
        if (app && app->hasUpdate()) {
            _addAccessory();
        } else if (app) {
            _subscriptions.listenOnce(*app, app::KolApp::EVENT_UPDATE,
                                      platform::guarded(*this, [this](platform::Event&) { _addAccessory(); }));
        }
    }
}

void NavigationEntryButton::_addAccessory()
{
    // At most one badge is made, however often this is called.
    if (_accessory) return;
    auto theme = VelmoTheme::current();
    if (!theme) return;
    const double s = uiScale();
    _accessory = theme->getIconUpdateNotify();
    _accessory->setScale(definitionScale());
    _accessory->setPosition(scaled(66, s), scaled(10, s));
    // The badge lies over the button, so it must not take the taps meant for it.
    _accessory->setTouchable(false);
    addChild(_accessory);
}

void NavigationEntryButton::_registerButtonListener()
{
    if (_button) _registerListener(*_button, "default");
}

// Widens the base rule: a button that is selected by other means than activate() also ignores
// taps.
bool NavigationEntryButton::_ignoresTap() const
{
    return _isActivated || (_button && _button->isSelected());
}

void NavigationEntryButton::activate()
{
    NavigationEntry::activate();
    if (_button) _button->setSelected(true);
}

void NavigationEntryButton::deactivate()
{
    NavigationEntry::deactivate();
    if (_button) _button->setSelected(false);
}

// Builds the parts if needed and brings the button up to date. The first run goes through two
// passes, because the label renderer is looked up only after the button has been validated once.
void NavigationEntryButton::validate()
{
    build();
    if (!_button) return;
    _button->validate();
    if (_validatedOnce) return;
    _validatedOnce = true;
    const double s = uiScale();
    if (auto renderer = _button->labelRenderer()) {
        // The label gets the width between the paddings plus 4: at scale 1 that is 112 - 5 - 5 + 4
        // = 106.
        renderer->setWidth(roundHalfUp(scaled(WIDTH, s) - _button->padding().left - _button->padding().right + 4));
    }
    // The renderer's width was changed behind the button's back, so the layout is marked invalid
    // for the second validate() to place the label anew.
    _button->invalidate(platform::ui::Control::INVALIDATION_LAYOUT);
    _button->validate();
}

void NavigationEntryButton::dispose()
{
    // Only this class's references are dropped here; the display objects are still children of the
    // entry when the base class disposes it.
    _button.reset();
    _accessory.reset();
    NavigationEntry::dispose();
}

// Replaces the labelled build completely, so none of its label, icon and badge steps run for a
// flat entry.
void NavigationEntryFlat::_buildButton()
{
    _button = std::make_shared<platform::ui::Button>();
    _button->setPadding(0);
    auto fitted = [this](std::shared_ptr<platform::display::Image> image) {
        // A NaN height means none was given, and the picture then keeps its own size.
        if (image && !std::isnan(_defaultHeight)) application::utils::ScaleUtil::imageFitHeight(*image, _defaultHeight);
        return image;
    };
    auto normal = fitted(itemImage(_model, "-normal"));
    auto selected = fitted(itemImage(_model, "-active"));
    // The active picture is fetched a second time, so that the selected and the pressed skin are
    // separate images.
    auto pressed = fitted(itemImage(_model, "-active"));
    // The normal picture sets the button's size, the active one stands in for it, and with neither
    // the size is left unset.
    const auto& sized = normal ? normal : selected;
    if (normal) _button->setDefaultSkin(normal);
    if (selected) {
        _button->setDefaultSelectedSkin(selected);
        _button->setSkin(platform::ui::ButtonState::Down, pressed);
    }
    if (sized) _button->setSize(roundHalfUp(sized->width()), roundHalfUp(sized->height()));
    addChild(_button);
}

} // namespace screen::component::navigation
