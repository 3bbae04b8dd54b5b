/*
 * Builds a paged gallery in which every item is as wide as the strip, so that page index and item
 * index agree. The constructor settles the height and makes the barrier; _initialize then fits the
 * arrows, derives the strip from their widths, fills it with items and starts the barrier last.
 * The barrier's callback sends the block's own "ready". The arrows' taps lead to stepLeft and
 * stepRight.
 */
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
    // The order is that of BlockPaddings: top, bottom, left, right.
    return {edge, edge, side, side};
}

} // namespace

TemplateBlockBlockGallerySliderHorizontal::TemplateBlockBlockGallerySliderHorizontal(TemplateBlockContainer* owner,
                                                                                     Model model, double width,
                                                                                     double height, double scale)
    : TemplateBlockBase(owner, std::move(model), width, height, scale, presets(scale))
{
    // The default has both paddings taken off already: at scale 1 with 30 above and below it is
    // 667 - 60 = 607.
    if (std::isnan(height)) blockHeight = gallery::fullDefaultBlockHeight(this->scale, paddingTop, paddingBottom);
    _g.barrier = parts::readyBarrier(*this, [this] { _dispatchReady(); });
    // Both flags must be set during construction: the container reads them right after making the
    // view, before adding it to the stage.
    dispatchesReadyState = true;
    magnitude = true;
}

TemplateBlockBlockGallerySliderHorizontal::~TemplateBlockBlockGallerySliderHorizontal() = default;

TemplateBlockBlockGallerySliderHorizontal::GalleryModel TemplateBlockBlockGallerySliderHorizontal::model() const
{
    // Null after dispose or for a model of another type; _initialize then builds no strip.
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
            _g.left = theme->getBlockIconScrollerFullLeft();
            _g.right = theme->getBlockIconScrollerFullRight();
            // Fitted before the widths are read, since the strip's place depends on the fitted
            // widths.
            ScaleUtil::objectFitHeight(*_g.left, blockHeight);
            ScaleUtil::objectFitHeight(*_g.right, blockHeight);
            leftWidth = _g.left->width();
            rightWidth = _g.right->width();
        }
        // For a block 1000 wide at scale 1 with arrows 50 wide, the strip starts at 47 and is 906
        // wide; with a single item it starts at 26 and is 948 wide.
        const auto geometry = gallery::fullStrip(blockWidth, blockHeight, scale, gallery.size(), leftWidth, rightWidth);
        _g.strip = parts::horizontalStrip(geometry.strip.x, geometry.strip.width, geometry.strip.height);
        _g.strip->setSnapToPages(true);
        _content->addChild(_g.strip);
        for (const auto& itemModel : gallery) {
            auto item = std::make_shared<TemplateBlockGallerySliderItem>(
                TemplateBlockGallerySliderItem::LAYOUT_FULL, itemModel, geometry.strip.width, geometry.strip.height,
                scale);
            // Joined before the item enters the strip, because its build runs at the stage add and
            // a "ready" sent there must count.
            _g.barrier->add(*item);
            _g.items.push_back(item);
            _g.strip->addChild(item);
        }
        _g.strip->validate();
        util::ScrollManager::add(*_g.strip, 0);
        if (_g.left && _g.right) {
            _g.right->setPosition(geometry.rightArrowX, 0);
            // Called after the strip was added, so the arrows lie above the strip's ends that
            // reach under them.
            _g.showArrows(*_content, *this, [this] { stepLeft(); }, [this] { stepRight(); });
        }
    }
    // Started even when nothing was built, or the container would wait for a "ready" from this
    // block.
    _g.barrier->start();
}

void TemplateBlockBlockGallerySliderHorizontal::stepLeft()
{
    if (!_g.strip || !_g.left) return;
    const int page = _g.strip->horizontalPageIndex();
    if (page > 0) _g.strip->scrollToPageIndex(page - 1, _g.strip->verticalPageIndex(), PAGE_STEP_SECONDS);
}

void TemplateBlockBlockGallerySliderHorizontal::stepRight()
{
    if (!_g.strip || !_g.right) return;
    const int page = _g.strip->horizontalPageIndex();
    // With three items the last page is 2: a step from page 1 goes to 2, and a step from 2 does
    // nothing.
    if (page < int(_g.items.size()) - 1)
        _g.strip->scrollToPageIndex(page + 1, _g.strip->verticalPageIndex(), PAGE_STEP_SECONDS);
}

void TemplateBlockBlockGallerySliderHorizontal::dispose()
{
    _g.release();
    TemplateBlockBase::dispose();
}

} // namespace screen::tmpl::content
