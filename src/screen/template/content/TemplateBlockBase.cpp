/*
 * Works out a block's inner size from the width and height offered to it, and makes its content
 * layer at the first stage add. The constructor applies the preset paddings and then the meta's,
 * so the size is known before a derived constructor's body runs. Building waits for _initialize,
 * which adds to _content.
 */
#include "screen/template/content/TemplateBlockBase.h"

#include "application/utils/ScaleUtil.h"
#include "model/template/content/block/ModelTemplateBlockBase.h"
#include "screen/ScreenMath.h"
#include "screen/template/content/BlockKit.h"

#include <algorithm>
#include <cmath>

namespace screen::tmpl::content {

TemplateBlockBase::TemplateBlockBase(TemplateBlockContainer* owner, Model model, double width, double height,
                                     double scale, Paddings presets)
    : blockWidth(NONE), blockHeight(height), paddingTop(presets.top), paddingLeft(presets.left),
      paddingRight(presets.right), paddingBottom(presets.bottom), scale(scale), _model(std::move(model)), _owner(owner)
{
    // Set from the presets first, so that a block without meta has a width too; it is set again
    // below, once "pl" and "pr" are known.
    setBlockWidthFrom(width);
    if (_model && _model->meta) {
        const auto& meta = *_model->meta;
        if (auto v = meta.getNumber({"dimension", "pt"})) paddingTop = scaledDesign(*v, scale);
        if (auto v = meta.getNumber({"dimension", "pb"})) paddingBottom = scaledDesign(*v, scale);
        if (auto v = meta.getNumber({"dimension", "pl"})) paddingLeft = scaledDesign(*v, scale);
        if (auto v = meta.getNumber({"dimension", "pr"})) paddingRight = scaledDesign(*v, scale);
        setBlockWidthFrom(width);
        // With height 700, top padding 30 and bottom padding 10, the correction below gives 680.
        if (auto v = meta.getNumber({"dimension", "height"})) blockHeight = *v;
    }
    // The bottom padding is added back, not subtracted: equal paddings keep
    // the height.
    if (!std::isnan(blockHeight)) blockHeight = blockHeight - paddingTop + paddingBottom;
}

TemplateBlockBase::~TemplateBlockBase() = default;

void TemplateBlockBase::setBlockWidthFrom(double width)
{
    blockWidth = roundHalfUp(width - paddingLeft - paddingRight);
}

double TemplateBlockBase::height() const
{
    if (numChildren() == 0) return 0;
    const QRectF bounds = getBounds(this);
    if (bounds.isNull()) return 0;
    // Content that lies wholly above the block's origin gives 0, not a negative height.
    return std::max(0.0, bounds.bottom() * scaleY());
}

void TemplateBlockBase::_onFirstStageAdd()
{
    // The layer must exist and be a child before _initialize runs, as the block types add their
    // parts to it.
    _content = std::make_shared<platform::display::Sprite>();
    _content->setX(paddingLeft);
    addChild(_content);
    _initialize();
}

void TemplateBlockBase::dispose()
{
    _owner = nullptr;
    _model.reset();
    _content.reset();
    TemplateBlockSprite::dispose();
}

} // namespace screen::tmpl::content
