#pragma once

#include "screen/template/content/GalleryParts.h"
#include "screen/template/content/TemplateBlockBase.h"

#include <memory>
#include <vector>

namespace model::tmpl::content::block {
class ModelTemplateBlockGallerySliderHorizontal;
}
namespace platform::display {
class Image;
}
namespace platform::ui {
class ScrollContainer;
}

namespace screen::tmpl::content {

class TemplateBlockGallerySliderItem;

// The full-height gallery ("gallery-slider-horizontal"): one "full" item per
// page of a horizontally paged strip, arrows fitted to the block height at
// both ends stepping a page in 0.5 s. A magnitude block: the page's scroll
// snaps to its top. Sends "ready" once all items have (at the latest after
// the barrier's 5000 ms), at once without items.
class TemplateBlockBlockGallerySliderHorizontal final : public TemplateBlockBase {
public:
    using GalleryModel = std::shared_ptr<model::tmpl::content::block::ModelTemplateBlockGallerySliderHorizontal>;

    static constexpr double PAGE_STEP_SECONDS = 0.5;

    TemplateBlockBlockGallerySliderHorizontal(TemplateBlockContainer* owner, Model model, double width = NONE,
                                              double height = NONE, double scale = NONE);
    ~TemplateBlockBlockGallerySliderHorizontal() override;

    GalleryModel model() const;

    // Null before the build (and without items).
    platform::ui::ScrollContainer* strip() const { return _g.strip.get(); }
    platform::display::Image* leftArrow() const { return _g.left.get(); }
    platform::display::Image* rightArrow() const { return _g.right.get(); }
    const std::vector<std::shared_ptr<TemplateBlockGallerySliderItem>>& items() const { return _g.items; }

    // The arrows' steps (a tap on an arrow).
    void stepLeft();
    void stepRight();

    void dispose() override;

protected:
    void _initialize() override;

private:
    GalleryParts _g;
};

} // namespace screen::tmpl::content
