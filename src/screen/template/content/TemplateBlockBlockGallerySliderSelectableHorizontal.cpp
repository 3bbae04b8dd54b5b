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
    dispatchesReadyState = true;
    _barrier = parts::readyBarrier(*this, [this] { _dispatchReady(); });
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
        _left = theme->getBlockIconScrollerMinLeft();
        _right = theme->getBlockIconScrollerMinRight();
        _left->setScale(theme->definitionScale());
        _right->setScale(theme->definitionScale());
        const auto geometry = gallery::selectableStrip(blockWidth, scale, _left->width(), _left->height(),
                                                       _right->width(), _right->height());
        _right->setPosition(geometry.rightArrowX, 0);
        _itemWidth = geometry.itemWidth;
        _strip = parts::horizontalStrip(geometry.strip.x, geometry.strip.width, geometry.strip.height);
        _strip->setSnapScrollPositionsToPixels(true);
        _content->addChild(_strip);
        _content->addChild(_left);
        _content->addChild(_right);
        for (std::size_t i = 0; i < gallery.size(); ++i) {
            auto item = std::make_shared<TemplateBlockGallerySliderItem>(
                TemplateBlockGallerySliderItem::LAYOUT_MIN, gallery[i], geometry.itemWidth, geometry.strip.height,
                scale);
            item->isLast = i + 1 == gallery.size();
            _barrier->add(*item);
            _items.push_back(item);
            _strip->addChild(item);
            _totalWidth += item->width();
        }
        if (!gallery::selectableScrolls(_totalWidth, geometry.strip.width, geometry.defaultItemWidth)) {
            _strip->setHorizontalScrollPolicy(platform::ui::ScrollPolicy::Off);
            _removeArrows();
        } else {
            _leftTap = makeTap(*_left, platform::guarded(*this, [this] { stepLeft(); }));
            _rightTap = makeTap(*_right, platform::guarded(*this, [this] { stepRight(); }));
        }
        _strip->validate();
        util::ScrollManager::add(*_strip, 0);
    }
    _barrier->start();
}

void TemplateBlockBlockGallerySliderSelectableHorizontal::stepLeft()
{
    if (!_strip || !_left) return;
    if (auto target = gallery::selectableThrowLeft(_strip->horizontalScrollPosition(), _itemWidth))
        _strip->throwTo(*target, platform::ui::Control::NaN);
}

void TemplateBlockBlockGallerySliderSelectableHorizontal::stepRight()
{
    if (!_strip || !_right) return;
    if (auto target = gallery::selectableThrowRight(_strip->horizontalScrollPosition(), _itemWidth, _totalWidth,
                                                    _strip->width()))
        _strip->throwTo(*target, platform::ui::Control::NaN);
}

void TemplateBlockBlockGallerySliderSelectableHorizontal::_removeArrows()
{
    parts::dropTap(_leftTap);
    parts::dropTap(_rightTap);
    if (_left) _left->removeFromParent(true);
    if (_right) _right->removeFromParent(true);
    _left.reset();
    _right.reset();
}

void TemplateBlockBlockGallerySliderSelectableHorizontal::dispose()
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
