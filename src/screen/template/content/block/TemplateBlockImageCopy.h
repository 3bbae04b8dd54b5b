#pragma once

#include "screen/template/content/block/TemplateBlockSplit.h"

namespace screen::tmpl::content {

// A picture beside a headline and a copy; a tap on a loaded picture fires the
// block's "default" intent.
class TemplateBlockImageCopy final
    : public TemplateBlockSplitOf<model::tmpl::content::block::ModelTemplateBlockImageCopy> {
public:
    TemplateBlockImageCopy(TemplateBlockContainer* owner, Model model, double width = NONE, double height = NONE,
                           double scale = NONE);

protected:
    void _pictureDone() override;
};

} // namespace screen::tmpl::content
