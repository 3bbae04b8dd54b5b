/*
 * Builds a tile from top to bottom: the caption's measured height becomes _areaY, the picture goes
 * below it, and the button is placed against the picture's corner. A loaded picture, a failed load
 * and a load that never started all meet in _finish, which alone adds the picture, looks up the
 * link and sends ready. The link is therefore resolved when the picture is settled, not when the
 * tile is made. The button and the tap share the stored link through _fire.
 */
#include "screen/template/content/TemplateBlockImageTile.h"

#include "application/utils/ScaleUtil.h"
#include "model/template/content/block/ModelTemplateBlocks.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/TapGesture.h"
#include "platform/file/FilePath.h"
#include "platform/file/FileSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "screen/ScreenMath.h"
#include "screen/template/content/BlockKit.h"
#include "screen/template/content/BlockParts.h"
#include "screen/template/content/GalleryGeometry.h"
#include "screen/theme/VelmoTheme.h"

#include <exception>

namespace screen::tmpl::content {

using application::utils::ScaleUtil;
using theme::VelmoTheme;

bool TemplateBlockImageTile::canShow(const model::tmpl::content::block::ModelTemplateBlockImageTile* model)
{
    // Null is accepted and answers false, so the block can pass an empty entry of its list without
    // testing it first.
    return model && parts::hasPicture(model->image);
}

std::shared_ptr<model::base::ModelIntent> TemplateBlockImageTile::link(
    const model::tmpl::content::block::ModelTemplateBlockImageTile& model)
{
    if (!model.intents) return nullptr;
    auto intent = model.intents->get("default");
    if (!intent) return nullptr;
    // Only a template link is tested against the file system; an intent of another type, or
    // without a type, is returned as it is. For a template, an unset source, a URL that gives no
    // path, an absent file and a directory all answer null.
    if (intent->type && *intent->type == "template") {
        try {
            const auto path = intent->source ? platform::file::fromUrl(*intent->source) : std::nullopt;
            if (!path || !platform::file::exists(*path) || platform::file::isDirectory(*path)) return nullptr;
        } catch (const std::exception&) {
            return nullptr;
        }
    }
    return intent;
}

TemplateBlockImageTile::TemplateBlockImageTile(Model tileModel, double width, double height, double scale)
    : TemplateBlockBaseItem(width, height, scale), model(std::move(tileModel))
{
    // Set at construction, so it already holds when the block hands the new tile to its barrier.
    dispatchesReadyState = true;
}

TemplateBlockImageTile::~TemplateBlockImageTile() = default;

void TemplateBlockImageTile::_initialize()
{
    auto theme = VelmoTheme::current();
    if (model && model->headline && !model->headline->empty() && theme) {
        _caption = theme->getLabelHeadlineContent();
        _caption->setWordWrap(true);
        _caption->setWidth(itemWidth);
        _caption->setText(*model->headline + " ");
        _caption->setTouchable(false);
        addChild(_caption);
        // Validated before its height is read, so _areaY is the height of the wrapped text.
        // Without a caption _areaY stays 0 and the picture starts at the tile's top.
        _caption->validate();
        _areaY = _caption->height();
    }
    // The block makes tiles with a usable picture only; one without gets the
    // failure's rectangle rather than an error out of the stage add.
    const bool started = model && _picture.load(*this, model->image, [this](const auto& texture, double pictureScale) {
        if (!texture) {
            _finish(std::make_shared<platform::display::Quad>(itemWidth, tiles::pictureHeight(scale),
                                                              VelmoTheme::COLOR_WHITE));
            return;
        }
        auto image = parts::pictureImage(texture, pictureScale);
        ScaleUtil::objectFitWidth(*image, itemWidth);
        _finish(std::move(image));
    });
    // A null model also ends here, because the && then skips the load. Calling _finish directly
    // makes sure ready is still sent.
    if (!started)
        _finish(std::make_shared<platform::display::Quad>(itemWidth, tiles::pictureHeight(scale),
                                                          VelmoTheme::COLOR_WHITE));
}

void TemplateBlockImageTile::_finish(std::shared_ptr<platform::display::DisplayObject> picture)
{
    _pictureObject = std::move(picture);
    _pictureObject->setPosition(0, _areaY);
    addChild(_pictureObject);
    // Without a link, or without a theme to make the button, the tile stays a plain picture with
    // neither button nor tap.
    _link = model ? link(*model) : nullptr;
    auto theme = VelmoTheme::current();
    if (_link && theme) {
        _button = theme->getButtonRoundRightBig();
        addChild(_button);
        // The button's width and height are needed just below, so it is validated first.
        _button->validate();
        const double inset = 9 * scale;
        // With itemWidth 300, a button 40 by 40, scale 2, _areaY 50 and a picture 200 high, the
        // inset is 18 and the button lands at x 242, y 192.
        _button->setPosition(roundHalfUp(itemWidth - _button->width() - inset),
                             roundHalfUp(_areaY + _pictureObject->height() - _button->height() - inset));
        // Kept in a member because dispose() needs the same listener to remove it.
        _buttonListener = platform::makeListener(platform::guarded(*this, [this](platform::Event&) { _fire(); }));
        _button->addEventListener(platform::ui::Button::EVENT_TRIGGERED, _buttonListener);
        _tap = makeTap(*_pictureObject, platform::guarded(*this, [this] { _fire(); }));
    }
    // Sent last, when the picture and button are in place and the tile's height can be measured by
    // the grid.
    _dispatchReady();
}

void TemplateBlockImageTile::_fire()
{
    fireIntent(_link);
}

void TemplateBlockImageTile::dispose()
{
    _picture.release();
    parts::dropTap(_tap);
    // A tile without a link has no button. The listener comes off while the button is still held.
    if (_button) _button->removeEventListener(platform::ui::Button::EVENT_TRIGGERED, _buttonListener);
    _button.reset();
    _pictureObject.reset();
    _caption.reset();
    _link.reset();
    model.reset();
    TemplateBlockBaseItem::dispose();
}

} // namespace screen::tmpl::content
