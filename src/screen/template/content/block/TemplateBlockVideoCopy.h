#pragma once

#include "screen/template/content/block/TemplateBlockSplit.h"

namespace model::tmpl::content::block {
class ModelTemplateBlockVideoCopy;
}

namespace screen::tmpl::content {

// A video teaser with a play icon beside a headline and a copy; a tap plays the video online, titled with the headline.
class TemplateBlockVideoCopy final : public TemplateBlockSplit {
public:
    using Model = std::shared_ptr<model::tmpl::content::block::ModelTemplateBlockVideoCopy>;

    TemplateBlockVideoCopy(TemplateBlockContainer* owner, Model model, double width = NONE, double height = NONE,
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
    std::shared_ptr<model::tmpl::content::block::ModelTemplateBlockVideoCopy> _typed;
};

} // namespace screen::tmpl::content
