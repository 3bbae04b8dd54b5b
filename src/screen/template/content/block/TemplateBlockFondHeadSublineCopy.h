#pragma once

#include "screen/template/content/block/TemplateBlockStatic.h"

namespace model::tmpl::content::block {
class ModelTemplateBlockFondHeadSublineCopy;
}

namespace screen::tmpl::content {

// Headline, subline and copy on a grey fond that reaches [25 s] above the first text and [42 s] below the last.
class TemplateBlockFondHeadSublineCopy final : public TemplateBlockStatic {
public:
    using Model = std::shared_ptr<model::tmpl::content::block::ModelTemplateBlockFondHeadSublineCopy>;

    TemplateBlockFondHeadSublineCopy(TemplateBlockContainer* owner, Model model, double width = NONE,
                                     double height = NONE, double scale = NONE);

    Model model() const;

protected:
    bool _build() override;
};

} // namespace screen::tmpl::content
