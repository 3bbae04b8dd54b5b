#pragma once

#include "screen/template/content/block/TemplateBlockSplit.h"

namespace model::tmpl::content::block {
class ModelTemplateBlockImageCopy;
}

namespace screen::tmpl::content {

// A picture beside a headline and a copy; a tap on a loaded picture fires the block's "default" intent.
class TemplateBlockImageCopy final : public TemplateBlockSplit {
public:
    using Model = std::shared_ptr<model::tmpl::content::block::ModelTemplateBlockImageCopy>;

    TemplateBlockImageCopy(TemplateBlockContainer* owner, Model model, double width = NONE, double height = NONE,
       double scale = NONE);

    Model model() const;

protected:
    const model::base::Text& _headline() const override;
    const model::base::Text& _copy() const override;
    const model::base::Text& _align() const override;
    std::shared_ptr<model::base::ModelImage> _pictureModel() const override;
    void _pictureDone() override;

private:
    // Kept for the accessors above: the base reads them while it builds.
    std::shared_ptr<model::tmpl::content::block::ModelTemplateBlockImageCopy> _typed;
};

} // namespace screen::tmpl::content
