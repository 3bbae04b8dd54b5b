#pragma once

#include "model/base/ModelTypes.h"
#include "model/template/content/block/ModelTemplateBlocks.h"
#include "screen/template/content/BlockPicture.h"
#include "screen/template/content/TemplateBlockBase.h"

namespace model::base {
class ModelImage;
}
namespace platform::display {
class Image;
class TapGesture;
} // namespace platform::display

namespace screen::tmpl::content {

// Base of the split blocks: a text half (headline and copy, flattened on
// the next frame) and a picture half, b = W / 2 - m wide each, the second
// at ceil(b + 2m); "right" puts the picture on the right. The picture is
// fitted to b; when it has answered (or there is none) the block type
// finishes the picture half and the block sends "ready".
class TemplateBlockSplit : public TemplateBlockBase {
public:
    // The middle gap and the copy's indent, per block type: the image
    // block keeps 4 s and 2 s unrounded, the video block rounds them.
    struct Gaps {
        double middle;
        double copyX;
    };

    ~TemplateBlockSplit() override;

    double halfWidth() const { return _halfWidth; }
    platform::display::Sprite* textHalf() const { return _textHalf.get(); }
    platform::display::Sprite* pictureHalf() const { return _pictureHalf.get(); }
    platform::display::Image* picture() const { return _image.get(); }

    void dispose() override;

protected:
    TemplateBlockSplit(TemplateBlockContainer* owner, Model model, double width, double height, double scale,
                       Gaps gaps);

    void _initialize() final;
    // The texts and the picture of the model.
    virtual const model::base::Text& _headline() const = 0;
    virtual const model::base::Text& _copy() const = 0;
    virtual const model::base::Text& _align() const = 0;
    virtual std::shared_ptr<model::base::ModelImage> _pictureModel() const = 0;
    // The picture has answered (loaded or not) or there is none to load.
    virtual void _pictureDone() = 0;
    // A single tap on the picture half runs `fn` while the block lives.
    void _tapPictureHalf(std::function<void()> fn);

    std::shared_ptr<platform::display::Sprite> _textHalf;
    std::shared_ptr<platform::display::Sprite> _pictureHalf;
    std::shared_ptr<platform::display::Image> _image;

private:
    Gaps _gaps;
    double _halfWidth = 0;
    BlockPicture _picture;
    std::shared_ptr<platform::display::TapGesture> _tap;
};

// The split base over a model class with `headline`, `copy`, `align` and
// `image`: the two block types differ only in their gaps and their picture
// half.
template <class M>
class TemplateBlockSplitOf : public TemplateBlockSplit {
public:
    using Model = std::shared_ptr<M>;
    Model model() const { return _typed; }

protected:
    TemplateBlockSplitOf(TemplateBlockContainer* owner, Model model, double width, double height, double scale,
                         Gaps gaps)
        : TemplateBlockSplit(owner, model, width, height, scale, gaps), _typed(std::move(model))
    {
    }
    const model::base::Text& _headline() const override { return _typed ? _typed->headline : none(); }
    const model::base::Text& _copy() const override { return _typed ? _typed->copy : none(); }
    const model::base::Text& _align() const override { return _typed ? _typed->align : none(); }
    std::shared_ptr<model::base::ModelImage> _pictureModel() const override { return _typed ? _typed->image : nullptr; }

    // Kept typed: the base reads the fields above while it builds.
    Model _typed;

private:
    static const model::base::Text& none()
    {
        static const model::base::Text empty;
        return empty;
    }
};

} // namespace screen::tmpl::content
