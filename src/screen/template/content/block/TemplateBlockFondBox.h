#pragma once

#include "model/base/ModelTypes.h"
#include "model/template/content/block/ModelTemplateBlocks.h"
#include "screen/template/content/BlockPicture.h"
#include "screen/template/content/TemplateBlockBase.h"

namespace model::base {
class ModelImage;
}
namespace platform::display {
class Quad;
}
namespace platform::ui {
class Button;
}

namespace screen::tmpl::content {

// Base of the fond boxes (video list, brochure): a grey fond across the
// block, beneath a text column at x0 = [238 s], e = [W - x0 - 19 s] wide,
// that starts p = [16 s] down with the headline; the block type adds its
// links below it. The fond is as high as the column, at least [182 s]; the
// picture on the left may change that once it has answered, and then the
// block sends "ready".
class TemplateBlockFondBox : public TemplateBlockBase {
public:
    ~TemplateBlockFondBox() override;

    platform::display::Quad* fond() const { return _fond.get(); }
    platform::display::Image* picture() const { return _image.get(); }
    // The running y at the end of the text column.
    double textBottom() const { return _textBottom; }

    void dispose() override;

protected:
    TemplateBlockFondBox(TemplateBlockContainer* owner, Model model, double width, double height, double scale);

    void _initialize() final;
    virtual const model::base::Text& _headline() const = 0;
    // The gap below the headline.
    virtual double _headlineGap(double headlineHeight) const = 0;
    // Adds the links (and texts) from y on; answers the running y after them.
    virtual double _buildColumn(double y) = 0;
    virtual std::shared_ptr<model::base::ModelImage> _pictureModel() const = 0;
    // The picture has loaded (at the detail's scale, at 0, 0 of the content).
    virtual void _placePicture() = 0;
    // A link button of the box, registered with the scroll arbiter.
    void _addButton(const std::shared_ptr<platform::ui::Button>& button, double x, double y, double width,
                    const model::base::Text& label);

    double _x0 = 0;
    double _columnWidth = 0;
    double _gap = 0;
    double _textBottom = 0;
    std::shared_ptr<platform::display::Quad> _fond;
    std::shared_ptr<platform::display::Image> _image;

private:
    BlockPicture _picture;
};

// The fond box over a model class with `headline` and `image`.
template <class M>
class TemplateBlockFondBoxOf : public TemplateBlockFondBox {
public:
    using Model = std::shared_ptr<M>;
    Model model() const { return _typed; }

protected:
    TemplateBlockFondBoxOf(TemplateBlockContainer* owner, Model model, double width, double height, double scale)
        : TemplateBlockFondBox(owner, model, width, height, scale), _typed(std::move(model))
    {
    }
    const model::base::Text& _headline() const override
    {
        static const model::base::Text none;
        return _typed ? _typed->headline : none;
    }
    std::shared_ptr<model::base::ModelImage> _pictureModel() const override { return _typed ? _typed->image : nullptr; }

    // Kept typed: the base reads the fields above while it builds.
    Model _typed;
};

} // namespace screen::tmpl::content
