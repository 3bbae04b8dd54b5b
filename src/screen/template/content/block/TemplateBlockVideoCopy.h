#pragma once

#include "screen/template/content/block/TemplateBlockSplit.h"

namespace screen::tmpl::content {

// A video teaser with a play icon beside a headline and a copy; a tap plays
// the video online, titled with the headline.
class TemplateBlockVideoCopy final
    : public TemplateBlockSplitOf<model::tmpl::content::block::ModelTemplateBlockVideoCopy> {
public:
    TemplateBlockVideoCopy(TemplateBlockContainer* owner, Model model, double width = NONE, double height = NONE,
                           double scale = NONE);

protected:
    void _pictureDone() override;
};

} // namespace screen::tmpl::content
