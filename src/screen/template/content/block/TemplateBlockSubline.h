#pragma once

#include "screen/template/content/block/TemplateBlockStatic.h"

namespace model::tmpl::content::block {
class ModelTemplateBlockSubline;
}

namespace screen::tmpl::content {

// A subline: the thin face at 20, flush under the block above, indented by [42 s].
class TemplateBlockSubline final : public TemplateBlockStatic {
public:
    using Model = std::shared_ptr<model::tmpl::content::block::ModelTemplateBlockSubline>;

    TemplateBlockSubline(TemplateBlockContainer* owner, Model model, double width = NONE, double height = NONE,
                         double scale = NONE);

    Model model() const;

protected:
    bool _build() override;
};

} // namespace screen::tmpl::content
