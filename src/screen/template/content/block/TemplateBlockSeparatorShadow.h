/*
 * Declares a static separator block whose look comes from the theme and not from its model.
 */
#pragma once

#include "screen/template/content/block/TemplateBlockStatic.h"

namespace model::tmpl::content::block {
// A forward declaration is enough here; the source file includes the full type for its cast.
class ModelTemplateBlockSeparatorShadow;
}

namespace screen::tmpl::content {

// The theme's full-width shadow line, fitted to the block's width.
class TemplateBlockSeparatorShadow final : public TemplateBlockStatic {
public:
    using Model = std::shared_ptr<model::tmpl::content::block::ModelTemplateBlockSeparatorShadow>;

    TemplateBlockSeparatorShadow(TemplateBlockContainer* owner, Model model, double width = NONE, double height = NONE,
                                 double scale = NONE);

    Model model() const;

protected:
    // False when the theme or its shadow image is missing.
    bool _build() override;
};

} // namespace screen::tmpl::content
