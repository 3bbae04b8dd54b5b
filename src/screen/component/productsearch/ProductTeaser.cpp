/*
 * Lays out one product row when it first reaches the stage and turns a tap on it into an event.
 * The constructor only stores its arguments; _initialize() does the building, in a sequence set by
 * the row height. Heading and status hint are measured first and settle that height, then
 * background, separator and button are placed against it. The picture goes through ProductPicture
 * with a callback that centres it. A parent must add the row before reading rowHeight().
 */
#include "screen/component/productsearch/ProductTeaser.h"

#include "platform/display/Gesture.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/TapGesture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "screen/component/productsearch/ProductSearchResult.h"
#include "screen/component/productsearch/ProductTile.h"
#include "screen/theme/VelmoTheme.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace screen::component::productsearch {

ProductTeaser::ProductTeaser(double width, model::base::TextTable translations, std::string heading,
                             std::optional<std::string> imagePath, platform::Value record, bool separator)
    : _width(width), _translations(std::move(translations)), _headingText(std::move(heading)),
      _imagePath(std::move(imagePath)), _record(std::move(record)), _hasSeparator(separator)
{
}

ProductTeaser::~ProductTeaser() = default;

void ProductTeaser::onAddedToStage()
{
    Sprite::onAddedToStage();
    // Added again later, the row keeps its first layout instead of getting its children twice.
    if (_built) return;
    _built = true;
    _initialize();
}

void ProductTeaser::_initialize()
{
    auto theme = screen::theme::VelmoTheme::current();
    if (!theme) throw std::runtime_error("No theme");
    const double s = theme->scale();

    _heading = theme->getProductSearchTileLabel();
    _heading->setIsHTML(true);
    _heading->setPosition(std::round(163 * s), std::round(18 * s));
    _heading->setWidth(std::round(340 * s));
    _heading->setText(_headingText + " ");
    addChild(_heading);
    _heading->validate();
    const double headingBottom = _heading->y() + _heading->height();
    double H = std::round(113 * s);
    // A tall heading gets the same space below as above: at scale 1, with y 18 and a height of
    // 110, it ends at 128 and H grows from 113 to 146.
    if (headingBottom > H) H = std::round(headingBottom + _heading->y());

    const auto status = ProductSearchResult::_historicCheck(_record);
    if (status != ProductSearchResult::Status::None) {
        _hintIcon = theme->getTemplateProductSearchIconHintSmall();
        _hintIcon->setScale(theme->definitionScale());
        _hintIcon->setPosition(_heading->x(), std::round(headingBottom + 10 * s));
        _hintIcon->setTouchable(false);
        addChild(_hintIcon);
        _hintLabel = theme->getProductSearchHistoricSmallLabel();
        // Hidden until it has been measured and given its y.
        _hintLabel->setVisible(false);
        _hintLabel->setX(std::round(_hintIcon->x() + _hintIcon->width() + 5 * s));
        _hintLabel->setWidth(std::round(_heading->width() - _hintIcon->width() - 5 * s));
        const char* key = status == ProductSearchResult::Status::Discontinued ? "product-discontinued" : "product-historic";
        _hintLabel->setText(translationOf(_translations, key) + " ");
        addChild(_hintLabel);
        _hintLabel->validate();
        // A label taller than the icon moves up by half the excess, so their centres meet; a
        // shorter one keeps the icon's top. An icon 20 high and a label 30 high give -5.
        _hintLabel->setY(std::round(_hintIcon->y() + std::min(0.0, (_hintIcon->height() - _hintLabel->height()) / 2)));
        _hintLabel->setVisible(true);
        const double lowest = std::max(_hintIcon->y() + _hintIcon->height(), _hintLabel->y() + _hintLabel->height());
        if (lowest > H) H = lowest + _heading->y();
    }
    _rowHeight = H;

    _background = std::make_shared<platform::display::Quad>(_width, H, 0xFFFFFF);
    // The height is known only now, so the background is made late and goes to index 0, behind
    // heading and hint.
    addChildAt(_background, 0);

    const double m = std::round(42 * s);
    const double w = std::round(_width - 2 * 42 * s);
    if (_hasSeparator) {
        // At a scale of 0.4 the rounded value is 0; the lower limit of 1 keeps the line visible.
        const double thickness = std::max(1.0, std::round(s));
        _separator = std::make_shared<platform::display::Quad>(w, thickness, 0xDBDBDB);
        _separator->setPosition(m, H - thickness);
        _separator->setTouchable(false);
        addChild(_separator);
    }

    _button = theme->getButtonRoundRight();
    _button->setLabel(translationOf(_translations, "result-list-show-details-button") + " ");
    addChild(_button);
    _button->validate();
    _button->setPosition(std::round(m + w - _button->width()), std::round(H - 1 - _button->height() - 10 * s));

    const double boxWidth = std::round(101 * s);
    const double boxHeight = std::round(113 * s);
    ProductPicture::Options options;
    options.maxWidth = std::round(80 * s);
    options.maxHeight = std::round(80 * s);
    options.loaderWidth = std::round(40 * s);
    options.loaderHeight = 40 * s;
    // Holds copies of its values, since it may run after this method has ended. At scale 1 an 80
    // by 80 picture gets x = 50.5 - 40 + 42, rounded to 53, and y = 56.5 - 40, rounded to 17.
    auto centre = [boxWidth, boxHeight, m](platform::display::DisplayObject& o) {
        o.setPosition(std::round(boxWidth / 2 - o.width() / 2 + m), std::round(boxHeight / 2 - o.height() / 2));
    };
    options.placeLoader = centre;
    options.placePicture = centre;
    _picture.show(*this, _imagePath, s, std::move(options));
    if (_picture.picture()) _picture.picture()->setTouchable(false);

    _tap = std::make_shared<platform::display::TapGesture>(*this);
    _tap->addEventListener(platform::display::Gesture::EVENT_RECOGNIZED,
                           platform::makeListener(platform::guarded(*this, [this](platform::Event&) {
                               dispatchEventWith(EVENT_TRIGGERED);
                           })));
}

// Picture and gesture are ended first, while the row is still whole; the resets only drop
// references, and Sprite::dispose() comes last.
void ProductTeaser::dispose()
{
    _picture.dispose();
    if (_tap) _tap->dispose();
    _tap.reset();
    _heading.reset();
    _hintLabel.reset();
    _hintIcon.reset();
    _background.reset();
    _separator.reset();
    _button.reset();
    Sprite::dispose();
}

} // namespace screen::component::productsearch
