#pragma once

#include "screen/template/content/BlockPicture.h"
#include "screen/template/content/TemplateBlockBase.h"

#include <vector>

namespace model::tmpl::content::block {
class ModelTemplateBlockHome;
}
namespace platform::display {
class Image;
class TapGesture;
} // namespace platform::display

namespace screen::tmpl::content {

// The start page's large block: a background picture fitted to the block's
// width, a headline and up to three columns ("left", "middle", "right"),
// each with an invisible tappable area over the picture (its "default"
// intent), a subline and link buttons (only links with a "title"). "ready"
// once the texts are placed, after the picture has answered.
class TemplateBlockHome final : public TemplateBlockBase {
public:
    using Model = std::shared_ptr<model::tmpl::content::block::ModelTemplateBlockHome>;

    TemplateBlockHome(TemplateBlockContainer* owner, Model model, double width = NONE, double height = NONE,
                      double scale = NONE);
    ~TemplateBlockHome() override;

    Model model() const;
    platform::display::Image* picture() const { return _image.get(); }

    void dispose() override;

protected:
    void _initialize() override;

private:
    void build();

    BlockPicture _picture;
    std::shared_ptr<platform::display::Image> _image;
    std::vector<std::shared_ptr<platform::display::TapGesture>> _taps;
};

} // namespace screen::tmpl::content
