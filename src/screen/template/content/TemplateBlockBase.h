#pragma once

#include "screen/template/content/TemplateBlockSprite.h"

#include <memory>

namespace model::tmpl::content::block {
class ModelTemplateBlockBase;
}

namespace screen::tmpl::content {

class TemplateBlockContainer;

// The paddings a block type presets before the meta is applied.
struct BlockPaddings {
    double top = 0;
    double bottom = 0;
    double left = 0;
    double right = 0;
};

// Base of every content block view. The container gives it a width, the
// height it is asked to fill (NaN: as tall as its content) and the page's
// scale; the block type gives its preset paddings, which the file's meta
// "dimension" overrides ("pt", "pb", "pl", "pr" scaled and rounded,
// "height" as written, not scaled). A given height is then corrected by
// the paddings: blockHeight - paddingTop + paddingBottom.
//
// At the first stage add the content layer is made at x = paddingLeft and
// _initialize builds the content into it, once. The block's height for the
// layout runs from its own top to the bottom of its content, so a block
// whose first child lies low (texts placed under a missing picture) still
// starts at its own top.
class TemplateBlockBase : public TemplateBlockSprite {
public:
    using Model = std::shared_ptr<model::tmpl::content::block::ModelTemplateBlockBase>;

    using Paddings = BlockPaddings;

    TemplateBlockBase(TemplateBlockContainer* owner, Model model, double width = NONE, double height = NONE,
                      double scale = NONE, Paddings presets = {});
    ~TemplateBlockBase() override;

    // The block model (null after dispose).
    const Model& getModelBase() const { return _model; }
    TemplateBlockContainer* owner() const { return _owner; }
    // The content layer; null before the first stage add.
    platform::display::Sprite* content() const { return _content.get(); }

    // blockWidth = [width - paddingLeft - paddingRight].
    void setBlockWidthFrom(double width);

    double height() const override;

    double blockWidth;
    double blockHeight;
    double paddingTop = 0;
    double paddingLeft = 0;
    double paddingRight = 0;
    double paddingBottom = 0;
    // When true, the page's scroll snaps to the block.
    bool magnitude = false;
    double scale;

    // Drops the owner and the model, then disposes as a sprite (children
    // with it). Block types first release their textures, loads and taps.
    void dispose() override;

protected:
    Model _model;
    TemplateBlockContainer* _owner;
    std::shared_ptr<platform::display::Sprite> _content;

private:
    void _onFirstStageAdd() override;
};

} // namespace screen::tmpl::content
