/*
 * Lays out a tile with a picture, a name and a product count when it first reaches the stage, and
 * sends an event when it is tapped. The theme's background sets the size: the labels are stacked
 * upwards from its bottom edge and the picture hangs from the top. translationOf(), the lookup
 * behind the count's text, also serves the product rows and the result area.
 */
#include "screen/component/productsearch/ProductTile.h"

#include "platform/display/Gesture.h"
#include "platform/display/NineSliceImage.h"
#include "platform/display/TapGesture.h"
#include "platform/ui/Label.h"
#include "screen/theme/VelmoTheme.h"

#include <cmath>
#include <stdexcept>

namespace screen::component::productsearch {

// A null table and an unknown key both give an empty string, so callers need no test of their own.
std::string translationOf(const model::base::TextTable& translations, const std::string& key)
{
    if (translations) {
        if (const std::string* text = translations->find(key)) return *text;
    }
    return {};
}

ProductTile::ProductTile(model::base::TextTable translations, std::string name, std::size_t count,
                         std::optional<std::string> imagePath)
    : _translations(std::move(translations)), _name(std::move(name)), _count(count), _imagePath(std::move(imagePath))
{
}

ProductTile::~ProductTile() = default;

void ProductTile::onAddedToStage()
{
    Sprite::onAddedToStage();
    if (_built) return;
    _built = true;
    _initialize();
}

void ProductTile::_initialize()
{
    auto theme = screen::theme::VelmoTheme::current();
    if (!theme) throw std::runtime_error("No theme");
    const double s = theme->scale();
    _background = theme->getProductSearchTileBackground();
    addChild(_background);
    const double width = _background->width();
    const double height = _background->height();
    const double p = std::round(9 * s + 1);

    _countLabel = theme->getLabelContentRegular();
    _countLabel->setPosition(p, 0);
    _countLabel->setWidth(std::round(width - 2 * p));
    _countLabel->setText(std::to_string(_count) + " " + translationOf(_translations, "result-list-products-count") + " ");
    addChild(_countLabel);
    _countLabel->validate();
    // The count is placed first because the name stands on it. At scale 1, in a tile 200 high, a
    // count 20 high goes to 175 and a name 40 high to 135, so longer names grow upwards.
    _countLabel->setY(std::round(height - _countLabel->height() - 5 * s));

    _nameLabel = theme->getProductSearchTileLabel();
    _nameLabel->setPosition(p, 0);
    _nameLabel->setWidth(_countLabel->width());
    _nameLabel->setText(_name + " ");
    addChild(_nameLabel);
    _nameLabel->validate();
    _nameLabel->setY(std::round(_countLabel->y() - _nameLabel->height()));

    // The picture is centred in a box 2 narrower than the tile: at a width of 200, a picture 80
    // wide starts at 99 - 40 = 59, while the loader is centred on the full width.
    const double box = std::round(width - 2);
    const double top = std::round(10 * s);
    const double side = std::round(40 * s);
    ProductPicture::Options options;
    options.maxWidth = std::round(80 * s);
    options.maxHeight = std::round(80 * s);
    options.loaderWidth = side;
    options.loaderHeight = side;
    options.placeLoader = [width, top](platform::display::DisplayObject& loader) {
        loader.setPosition(std::round((width - loader.width()) / 2), top);
    };
    options.placePicture = [box, top](platform::display::DisplayObject& picture) {
        picture.setPosition(std::round(box / 2 - picture.width() / 2), top);
    };
    _picture.show(*this, _imagePath, s, std::move(options));

    _tap = std::make_shared<platform::display::TapGesture>(*this);
    _tap->addEventListener(platform::display::Gesture::EVENT_RECOGNIZED,
                           platform::makeListener(platform::guarded(*this, [this](platform::Event&) {
                               dispatchEventWith(EVENT_TRIGGERED);
                           })));
}

void ProductTile::dispose()
{
    // Picture and gesture have their own dispose(); for the background and labels, dropping the
    // reference is enough here.
    _picture.dispose();
    if (_tap) _tap->dispose();
    _tap.reset();
    _background.reset();
    _nameLabel.reset();
    _countLabel.reset();
    Sprite::dispose();
}

} // namespace screen::component::productsearch
