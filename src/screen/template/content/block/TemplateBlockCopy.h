#pragma once

#include "screen/template/content/block/TemplateBlockStatic.h"

namespace model::tmpl::content::block {
class ModelTemplateBlockCopy;
}

namespace screen::tmpl::content {

// A copy text, shown as HTML in the regular content label.
class TemplateBlockCopy final : public TemplateBlockStatic {
public:
    using Model = std::shared_ptr<model::tmpl::content::block::ModelTemplateBlockCopy>;

    TemplateBlockCopy(TemplateBlockContainer* owner, Model model, double width = NONE, double height = NONE,
                      double scale = NONE);

    Model model() const;

protected:
    bool _build() override;
};

} // namespace screen::tmpl::content
