/*
 * Builds a row of equally wide items and decides from their summed widths whether arrows and
 * scrolling are needed. The arrows' sizes give the strip, the strip gives the item width, and the
 * built items give the total, so the decision can only follow the loop. The step methods later use
 * the stored item width and total to find their throw targets. The barrier, started last, passes
 * on the items' readiness as the block's own.
 */
#include "screen/template/content/TemplateBlockBlockGallerySliderSelectableHorizontal.h"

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

namespace screen::tmpl::content {

using theme::VelmoTheme;

namespace {

BlockPaddings presets(double scale)
{
    const double side = gallery::selectablePaddingSide(scale);
    return {gallery::selectablePaddingTop(scale), 0, side, side};
}

} // namespace

TemplateBlockBlockGallerySliderSelectableHorizontal::TemplateBlockBlockGallerySliderSelectableHorizontal(
    TemplateBlockContainer* owner, Model model, double width, double height, double scale)
    : TemplateBlockBase(owner, std::move(model), width, height, scale, presets(scale))
{
    // The container checks this flag before the block reaches the stage, so it cannot wait until
    // _initialize.
    dispatchesReadyState = true;
    _g.barrier = parts::readyBarrier(*this, [this] { _dispatchReady(); });
}

TemplateBlockBlockGallerySliderSelectableHorizontal::~TemplateBlockBlockGallerySliderSelectableHorizontal() = default;

TemplateBlockBlockGallerySliderSelectableHorizontal::GalleryModel
TemplateBlockBlockGallerySliderSelectableHorizontal::model() const
{
    return std::dynamic_pointer_cast<model::tmpl::content::block::ModelTemplateBlockGallerySliderSelectableHorizontal>(
        _model);
}

void TemplateBlockBlockGallerySliderSelectableHorizontal::_initialize()
{
    const auto m = model();
    auto theme = VelmoTheme::current();
    if (m && m->gallery && !m->gallery->empty() && theme) {
        const auto& gallery = *m->gallery;
        _g.left = theme->getBlockIconScrollerMinLeft();
        _g.right = theme->getBlockIconScrollerMinRight();
        // Scaled before width and height are read below, because the strip is laid out from the
        // sizes as drawn.
        _g.left->setScale(theme->definitionScale());
        _g.right->setScale(theme->definitionScale());
        // For a strip 1000 wide at scale 1 the default item is 239 wide, so four fit a view and
        // each becomes 250 wide.
        const auto geometry = gallery::selectableStrip(blockWidth, scale, _g.left->width(), _g.left->height(),
                                                       _g.right->width(), _g.right->height());
        _g.right->setPosition(geometry.rightArrowX, 0);
        _itemWidth = geometry.itemWidth;
        _g.strip = parts::horizontalStrip(geometry.strip.x, geometry.strip.width, geometry.strip.height);
        _g.strip->setSnapScrollPositionsToPixels(true);
        _content->addChild(_g.strip);
        // Added after the strip to lie above it; showArrows finds them in place and only makes
        // their taps.
        _content->addChild(_g.left);
        _content->addChild(_g.right);
        for (std::size_t i = 0; i < gallery.size(); ++i) {
            auto item = std::make_shared<TemplateBlockGallerySliderItem>(
                TemplateBlockGallerySliderItem::LAYOUT_MIN, gallery[i], geometry.itemWidth, geometry.strip.height,
                scale);
            // Set before the item is added, because its build runs at the stage add.
            item->isLast = i + 1 == gallery.size();
            _g.barrier->add(*item);
            _g.items.push_back(item);
            _g.strip->addChild(item);
            // Sums the width each item reports once added, not the width it was asked to have. The
            // sum starts at 0 and the build runs once.
            _totalWidth += item->width();
        }
        // With a strip of 1000 and a default item of 239 the limit is 1119.5: four items of 250
        // stay still, five make 1250 and scroll.
        if (!gallery::selectableScrolls(_totalWidth, geometry.strip.width, geometry.defaultItemWidth)) {
            _g.strip->setHorizontalScrollPolicy(platform::ui::ScrollPolicy::Off);
            // The strip keeps the place and width that were worked out with the arrows.
            _g.dropArrows();
        } else {
            _g.showArrows(*_content, *this, [this] { stepLeft(); }, [this] { stepRight(); });
        }
        _g.strip->validate();
        util::ScrollManager::add(*_g.strip, 0);
    }
    // Outside the condition, so that a block without items still reports ready.
    _g.barrier->start();
}

void TemplateBlockBlockGallerySliderSelectableHorizontal::stepLeft()
{
    if (!_g.strip || !_g.left) return;
    // With items 250 wide, position 300 throws to 50 and position 100 to 0; at 0 there is no
    // target. The NaN stands for no vertical target.
    if (auto target = gallery::selectableThrowLeft(_g.strip->horizontalScrollPosition(), _itemWidth))
        _g.strip->throwTo(*target, platform::ui::Control::NaN);
}

void TemplateBlockBlockGallerySliderSelectableHorizontal::stepRight()
{
    if (!_g.strip || !_g.right) return;
    // With a total of 1250, a strip of 1000 and items of 250, position 100 throws to 250, the
    // smaller of 350 and 250, so the strip stops at its end.
    if (auto target = gallery::selectableThrowRight(_g.strip->horizontalScrollPosition(), _itemWidth, _totalWidth,
                                                    _g.strip->width()))
        _g.strip->throwTo(*target, platform::ui::Control::NaN);
}

void TemplateBlockBlockGallerySliderSelectableHorizontal::dispose()
{
    // The strip pointer is null after this, so a late step returns before it uses the stored
    // widths.
    _g.release();
    TemplateBlockBase::dispose();
}

} // namespace screen::tmpl::content
