#pragma once

#include "screen/template/content/BlockPicture.h"
#include "screen/template/content/TemplateBlockBase.h"

namespace model::tmpl::content::block {
class ModelTemplateBlockHeadImage;
}
namespace platform::ui {
class Label;
}
namespace screen::component {
class ScrollImage;
}

namespace screen::tmpl::content {

// A picture across the page's width, its bottom cut at blockHeight, with a
// headline and a subline over it. The texts stay hidden until the picture
// has answered (or was found missing); then the block is flattened and
// sends "ready". The meta groups "dimension-headline" and
// "dimension-subline" place the texts ("x", "y" scaled) and colour them
// ("colorcode"); a subline without a colour code of its own takes the
// headline's.
class TemplateBlockHeadImage final : public TemplateBlockBase {
public:
    using Model = std::shared_ptr<model::tmpl::content::block::ModelTemplateBlockHeadImage>;

    TemplateBlockHeadImage(TemplateBlockContainer* owner, Model model, double width = NONE, double height = NONE,
                           double scale = NONE);
    ~TemplateBlockHeadImage() override;

    Model model() const;
    // For tests and the layout: null where they are missing.
    platform::ui::Label* headline() const { return _headline.get(); }
    platform::ui::Label* subline() const { return _subline.get(); }
    screen::component::ScrollImage* picture() const { return _image.get(); }

    void dispose() override;

protected:
    void _initialize() override;

private:
    void complete();

    BlockPicture _picture;
    std::shared_ptr<screen::component::ScrollImage> _image;
    std::shared_ptr<platform::ui::Label> _headline;
    std::shared_ptr<platform::ui::Label> _subline;
};

} // namespace screen::tmpl::content
