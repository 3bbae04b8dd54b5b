/*
 * Wraps a platform button whose icons are loaded separately. The constructor sets the label, the
 * sizes and the tap listener, then starts one load per icon; a finished load hands its bitmap to
 * the handler of its kind, after which arrived() measures the button again and has the bar lay
 * itself out. _tickets holds the pending loads by kind: isLoading() reads it and dispose() aborts
 * what is left in it.
 */
#include "screen/component/navigation/ContextMenuButton.h"

#include "application/screen/component/ContextMenu.h"
#include "application/utils/ScaleUtil.h"
#include "model/base/ModelButton.h"
#include "model/base/ThemeScale.h"
#include "platform/display/Image.h"
#include "platform/display/Texture.h"
#include "platform/ui/Button.h"
#include "screen/Intent.h"
#include "screen/ScreenMath.h"
#include "screen/theme/VelmoTheme.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace screen::component::navigation {

using application::utils::BitmapLoader;

ContextMenuButton::ContextMenuButton(std::string menuName, std::shared_ptr<model::base::ModelButton> model,
                                     double width, double height)
    : _cMenuString(std::move(menuName)), _model(std::move(model))
{
    const double s = model::base::ThemeScale::current().scale();
    _button = std::make_shared<platform::ui::Button>();
    if (auto theme = screen::theme::VelmoTheme::current())
        theme->applyNamedFormatOnProperties(_button->defaultLabelProperties(), false, "context-menu-button");
    _button->defaultLabelProperties().wordWrap = false;
    _button->setLabel((_model && _model->text ? *_model->text : std::string()) + " ");
    _button->setIconPosition(platform::ui::Button::IconPosition::Left);
    _button->setGap(application::utils::scaled(ICON_GAP, s));
    _button->setPadding(0);
    // NaN and 0 both leave the width to the button itself; the height follows the same rule.
    if (!std::isnan(width) && width != 0) _button->setWidth(roundHalfUp(width));
    if (!std::isnan(height) && height != 0) _button->setHeight(roundHalfUp(height));
    _button->addEventListener(platform::ui::Button::EVENT_TRIGGERED,
                              platform::makeListener(platform::guarded(*this, [this](platform::Event&) {
                                  onTriggered();
                              })));
    addChild(_button);
    loadIcon("normal", false);
    loadIcon("hover", true);
}

ContextMenuButton::~ContextMenuButton() = default;

// Starts the load of one image kind. When the model, its images, that kind or its source detail is
// missing, nothing is loaded and the button goes without that icon.
void ContextMenuButton::loadIcon(const std::string& kind, bool asTexture)
{
    if (!_model || !_model->images) return;
    const auto image = _model->images->get(kind);
    if (!image) return;
    const auto detail = image->getSourceDetail();
    if (!detail) return;
    const double scale = detail->scale;
    // The callback can outlive this call, so kind and scale are captured by value.
    auto done = platform::guarded(*this, [this, kind, scale](const BitmapLoader::Bitmap& bitmap) {
        // The ticket goes first, so isLoading() is already false for this kind while the bar is
        // laid out.
        _tickets.erase(kind);
        if (kind == "normal") {
            onNormalIcon(bitmap, scale);
        } else {
            onHoverIcon(bitmap, scale);
        }
        arrived(kind);
    });
    // A failed load leaves the button as it was, so only the ticket is dropped and the bar is not
    // laid out again.
    auto failed = platform::guarded(*this, [this, kind] { _tickets.erase(kind); });
    _tickets[kind] = BitmapLoader::load(detail->source, std::move(done), std::move(failed), asTexture);
}

void ContextMenuButton::onNormalIcon(const BitmapLoader::Bitmap& bitmap, double scale)
{
    _normalTexture = bitmap.texture;
    _normalIcon = bitmap.image ? bitmap.image : std::make_shared<platform::display::Image>(bitmap.texture);
    _normalIcon->setScale(scale);
    _button->setDefaultIcon(_normalIcon);
    // The minimum size keeps a button with a short or empty text from becoming smaller than its
    // icon.
    _button->setMinWidth(roundHalfUp(_normalIcon->width()));
    _button->setMinHeight(roundHalfUp(_normalIcon->height()));
}

void ContextMenuButton::onHoverIcon(const BitmapLoader::Bitmap& bitmap, double scale)
{
    _hoverTexture = bitmap.texture;
    // The selected and the pressed look each get their own image, both over the one hover texture.
    _selectedIcon = std::make_shared<platform::display::Image>(_hoverTexture);
    _selectedIcon->setScale(scale);
    _downIcon = std::make_shared<platform::display::Image>(_hoverTexture);
    _downIcon->setScale(scale);
    _button->setDefaultSelectedIcon(_selectedIcon);
    _button->setIcon(platform::ui::ButtonState::Down, _downIcon);
}

void ContextMenuButton::arrived(const std::string&)
{
    // The button must take in the new icon before the bar reads its width. No bar may be
    // registered under the name, in which case only the button is updated.
    _button->validate();
    if (auto bar = application::screen::component::ContextMenu::get(_cMenuString)) bar->layout();
}

// Swaps the normal icon for the wider of the two hover icons and keeps the larger width. With W
// 100, gap 10 and a normal icon of 20, withoutNormal is 70: a hover icon of 32 gives 112, while
// one of 16 gives 96 and the result stays 100. Without a normal icon the hover icon and a gap are
// added to the full width.
double ContextMenuButton::getMaximumWidth() const
{
    // Measured on demand: the bar may be laid out before the next frame.
    if (_button->isInvalid()) _button->validate();
    const double W = _button->width();
    const double g = _button->gap();
    const double withoutNormal = _normalIcon ? W - (_normalIcon->width() + g) : W;
    if (_selectedIcon || _downIcon) {
        const double H = std::max(_selectedIcon ? _selectedIcon->width() : 0.0, _downIcon ? _downIcon->width() : 0.0);
        return roundHalfUp(std::max(W, withoutNormal + H + g));
    }
    return roundHalfUp(W);
}

void ContextMenuButton::onTriggered()
{
    auto pin = lifeline().pin();
    dispatchEventWith(EVENT_TRIGGERED);
    // A listener of the event just sent may have disposed this button, which also clears _model,
    // so both are checked only after the dispatch.
    if (isDisposed() || !_model || !_model->intent) return;
    auto intent = std::make_shared<Intent>(_model->intent);
    intent->dispatch();
}

void ContextMenuButton::dispose()
{
    // Pending loads are aborted before the icons and textures that their callbacks would fill are
    // released.
    for (const auto& [kind, ticket] : _tickets) BitmapLoader::abort(ticket);
    _tickets.clear();
    // The loop goes over pointers to the members, so reset() empties the members themselves and
    // not copies.
    for (auto* icon : {&_normalIcon, &_selectedIcon, &_downIcon}) {
        if (*icon) (*icon)->dispose();
        icon->reset();
    }
    if (_normalTexture) _normalTexture->dispose();
    _normalTexture.reset();
    // The two hover icons share one texture: released once.
    if (_hoverTexture) _hoverTexture->dispose();
    _hoverTexture.reset();
    _model.reset();
    Sprite::dispose();
}

} // namespace screen::component::navigation
