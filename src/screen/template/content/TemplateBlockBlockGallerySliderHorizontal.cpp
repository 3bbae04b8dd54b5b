#include "screen/template/content/TemplateBlockBlockGallerySliderHorizontal.h"

#include "application/utils/ScaleUtil.h"
#include "model/template/content/block/ModelTemplateBlocks.h"
#include "platform/display/Image.h"
#include "platform/display/TapGesture.h"
#include "platform/ui/ScrollContainer.h"
#include "screen/template/content/BlockKit.h"
#include "screen/template/content/BlockParts.h"
#include "screen/template/content/GalleryGeometry.h"
#include "screen/template/content/TemplateBlockGallerySliderItem.h"
#include "screen/theme/VelmoTheme.h"
#include "util/ReadyObserver.h"
#include "util/ScrollManager.h"

#include <cmath>

namespace screen::tmpl::content {

using application::utils::ScaleUtil;
using theme::VelmoTheme;

namespace {

BlockPaddings presets(double scale)
{
    const double side = gallery::fullPaddingSide(scale);
    const double edge = gallery::fullPaddingTopBottom(scale);
    return {edge, edge, side, side};
}

} // namespace

TemplateBlockBlockGallerySliderHorizontal::TemplateBlockBlockGallerySliderHorizontal(TemplateBlockContainer* owner,
                                                                                     Model model, double width,
                                                                                     double height, double scale)
    : TemplateBlockBase(owner, std::move(model), width, height, scale, presets(scale))
{
    if (std::isnan(height)) blockHeight = gallery::fullDefaultBlockHeight(this->scale, paddingTop, paddingBottom);
    _barrier = parts::readyBarrier(*this, [this] { _dispatchReady(); });
    dispatchesReadyState = true;
    magnitude = true;
}

TemplateBlockBlockGallerySliderHorizontal::~TemplateBlockBlockGallerySliderHorizontal() = default;

TemplateBlockBlockGallerySliderHorizontal::GalleryModel TemplateBlockBlockGallerySliderHorizontal::model() const
{
    return std::dynamic_pointer_cast<model::tmpl::content::block::ModelTemplateBlockGallerySliderHorizontal>(_model);
}

void TemplateBlockBlockGallerySliderHorizontal::_initialize()
{
    const auto m = model();
    auto theme = VelmoTheme::current();
    if (m && m->gallery && !m->gallery->empty() && theme) {
        const auto& gallery = *m->gallery;
        double leftWidth = 0;
        double rightWidth = 0;
        if (gallery.size() >= 2) {
            _left = theme->getBlockIconScrollerFullLeft();
            _right = theme->getBlockIconScrollerFullRight();
            ScaleUtil::objectFitHeight(*_left, blockHeight);
            ScaleUtil::objectFitHeight(*_right, blockHeight);
            leftWidth = _left->width();
            rightWidth = _right->width();
        }
        const auto geometry = gallery::fullStrip(blockWidth, blockHeight, scale, gallery.size(), leftWidth, rightWidth);
        _strip = parts::horizontalStrip(geometry.strip.x, geometry.strip.width, geometry.strip.height);
        _strip->setSnapToPages(true);
        _content->addChild(_strip);
        for (const auto& itemModel : gallery) {
            auto item = std::make_shared<TemplateBlockGallerySliderItem>(
                TemplateBlockGallerySliderItem::LAYOUT_FULL, itemModel, geometry.strip.width, geometry.strip.height,
                scale);
            _barrier->add(*item);
            _items.push_back(item);
            _strip->addChild(item);
        }
        _strip->validate();
        util::ScrollManager::add(*_strip, 0);
        if (_left && _right) {
            _right->setPosition(geometry.rightArrowX, 0);
            _content->addChild(_left);
            _content->addChild(_right);
            _leftTap = makeTap(*_left, platform::guarded(*this, [this] { stepLeft(); }));
            _rightTap = makeTap(*_right, platform::guarded(*this, [this] { stepRight(); }));
        }
    }
    _barrier->start();
}

void TemplateBlockBlockGallerySliderHorizontal::stepLeft()
{
    if (!_strip || !_left) return;
    const int page = _strip->horizontalPageIndex();
    if (page > 0) _strip->scrollToPageIndex(page - 1, _strip->verticalPageIndex(), PAGE_STEP_SECONDS);
}

void TemplateBlockBlockGallerySliderHorizontal::stepRight()
{
    if (!_strip || !_right) return;
    const int page = _strip->horizontalPageIndex();
    if (page < int(_items.size()) - 1)
        _strip->scrollToPageIndex(page + 1, _strip->verticalPageIndex(), PAGE_STEP_SECONDS);
}

void TemplateBlockBlockGallerySliderHorizontal::dispose()
{
    parts::dropTap(_leftTap);
    parts::dropTap(_rightTap);
    parts::dropBarrier(_barrier);
    _left.reset();
    _right.reset();
    _strip.reset();
    _items.clear();
    TemplateBlockBase::dispose();
}

} // namespace screen::tmpl::content
