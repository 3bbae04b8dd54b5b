#pragma once

#include "screen/template/content/BlockPicture.h"
#include "screen/template/content/TemplateBlockBaseItem.h"

#include <memory>

namespace model::base {
class ModelIntent;
}
namespace model::tmpl::content::block {
class ModelTemplateBlockImageTile;
}
namespace platform::display {
class DisplayObject;
class TapGesture;
} // namespace platform::display
namespace platform::ui {
class Button;
class Label;
} // namespace platform::ui

namespace screen::tmpl::content {

// One tile of the image-tiles block: an optional caption above a picture
// fitted to the tile's width (a white [243 s] rectangle when the picture
// fails) and, when the tile links somewhere, a round button 9 s in from the
// picture's lower right corner; the button and a tap on the picture fire
// the link. Sends "ready" once its picture load has ended either way. Only
// tiles with a usable picture are made (see canShow).
class TemplateBlockImageTile final : public TemplateBlockBaseItem {
public:
    using Model = std::shared_ptr<model::tmpl::content::block::ModelTemplateBlockImageTile>;

    // Whether a tile of the model has a picture to load.
    static bool canShow(const model::tmpl::content::block::ModelTemplateBlockImageTile* model);
    // The tile's "default" link when it counts: a "template" link only when
    // its file is there (an error while testing counts as missing).
    static std::shared_ptr<model::base::ModelIntent> link(const model::tmpl::content::block::ModelTemplateBlockImageTile& model);

    TemplateBlockImageTile(Model model, double itemWidth, double itemHeight = NONE, double scale = NONE);
    ~TemplateBlockImageTile() override;

    Model model;

    platform::ui::Label* caption() const { return _caption.get(); }
    // The picture, or the white rectangle after a failure; null while loading.
    platform::display::DisplayObject* picture() const { return _pictureObject.get(); }
    platform::ui::Button* button() const { return _button.get(); }

    void dispose() override;

protected:
    void _initialize() override;

private:
    void _finish(std::shared_ptr<platform::display::DisplayObject> picture);
    void _fire();

    std::shared_ptr<platform::ui::Label> _caption;
    std::shared_ptr<platform::display::DisplayObject> _pictureObject;
    std::shared_ptr<platform::ui::Button> _button;
    std::shared_ptr<platform::display::TapGesture> _tap;
    std::shared_ptr<model::base::ModelIntent> _link;
    platform::Listener _buttonListener;
    BlockPicture _picture;
    double _areaY = 0;
};

} // namespace screen::tmpl::content
