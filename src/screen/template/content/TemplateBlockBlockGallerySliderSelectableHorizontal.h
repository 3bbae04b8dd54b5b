#pragma once

#include "screen/template/content/GalleryParts.h"
#include "screen/template/content/TemplateBlockBase.h"

#include <memory>
#include <vector>

namespace model::tmpl::content::block {
class ModelTemplateBlockGallerySliderSelectableHorizontal;
}
namespace platform::display {
class Image;
}
namespace platform::ui {
class ScrollContainer;
}

namespace screen::tmpl::content {

class TemplateBlockGallerySliderItem;

// The selectable strip ("gallery-slider-selectable-horizontal"): "min" items
// side by side, as many a view as default items fit (at least one); arrows
// and scrolling only when the items overflow the strip by more than half a
// default item, each arrow throwing the strip by one item. Sends "ready"
// once all items have (at the latest after 5000 ms), at once without items.
class TemplateBlockBlockGallerySliderSelectableHorizontal final : public TemplateBlockBase {
public:
    using GalleryModel =
        std::shared_ptr<model::tmpl::content::block::ModelTemplateBlockGallerySliderSelectableHorizontal>;

    TemplateBlockBlockGallerySliderSelectableHorizontal(TemplateBlockContainer* owner, Model model,
                                                        double width = NONE, double height = NONE,
                                                        double scale = NONE);
    ~TemplateBlockBlockGallerySliderSelectableHorizontal() override;

    GalleryModel model() const;

    platform::ui::ScrollContainer* strip() const { return _g.strip.get(); }
    platform::display::Image* leftArrow() const { return _g.left.get(); }
    platform::display::Image* rightArrow() const { return _g.right.get(); }
    const std::vector<std::shared_ptr<TemplateBlockGallerySliderItem>>& items() const { return _g.items; }
    // w, the width of an item, and T, the built items' widths summed.
    double itemWidth() const { return _itemWidth; }
    double totalWidth() const { return _totalWidth; }

    // The arrows' throws (a tap on an arrow); nothing without arrows.
    void stepLeft();
    void stepRight();

    void dispose() override;

protected:
    void _initialize() override;

private:
    GalleryParts _g;
    double _itemWidth = 0;
    double _totalWidth = 0;
};

} // namespace screen::tmpl::content
