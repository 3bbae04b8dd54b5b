#pragma once

#include "screen/template/content/block/TemplateBlockStatic.h"

namespace model::tmpl::content::block {
class ModelTemplateBlockHeadline;
}

namespace screen::tmpl::content {

// A headline: the thin face at 30, [28 s] above it, indented by [42 s].
class TemplateBlockHeadline final : public TemplateBlockStatic {
public:
    using Model = std::shared_ptr<model::tmpl::content::block::ModelTemplateBlockHeadline>;

    TemplateBlockHeadline(TemplateBlockContainer* owner, Model model, double width = NONE, double height = NONE,
                          double scale = NONE);

    Model model() const;

protected:
    bool _build() override;
};

} // namespace screen::tmpl::content
