#pragma once

#include "screen/template/content/TemplateBlockSprite.h"

namespace screen::tmpl::content {

// Base of the items inside a block (gallery items, image tiles): a size and
// a scale, no paddings, model or content layer. _initialize runs at the
// first stage add; the item is disposed with the block that holds it.
class TemplateBlockBaseItem : public TemplateBlockSprite {
public:
    explicit TemplateBlockBaseItem(double itemWidth = NONE, double itemHeight = NONE, double scale = NONE);
    ~TemplateBlockBaseItem() override;

    double itemWidth;
    double itemHeight;
    double scale;
};

} // namespace screen::tmpl::content
