/*
 * Declares a static separator block that supplies its model type and its drawing step, and leaves
 * the rest to the base class.
 */
#pragma once

#include "screen/template/content/block/TemplateBlockStatic.h"

namespace model::tmpl::content::block {
// Declared only, since a shared pointer in a signature does not need the full type.
class ModelTemplateBlockSeparatorLine;
}

namespace screen::tmpl::content {

// A thin grey line, max(1, [s]) high.
class TemplateBlockSeparatorLine final : public TemplateBlockStatic {
public:
    using Model = std::shared_ptr<model::tmpl::content::block::ModelTemplateBlockSeparatorLine>;

    TemplateBlockSeparatorLine(TemplateBlockContainer* owner, Model model, double width = NONE, double height = NONE,
                               double scale = NONE);

    // Empty when the stored model is of another type.
    Model model() const;

protected:
    bool _build() override;
};

} // namespace screen::tmpl::content
