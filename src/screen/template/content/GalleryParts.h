#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace platform {
class Disposable;
}
namespace platform::display {
class DisplayObjectContainer;
class Image;
class TapGesture;
} // namespace platform::display
namespace platform::ui {
class ScrollContainer;
}
namespace util {
class ReadyObserver;
}

namespace screen::tmpl::content {

class TemplateBlockGallerySliderItem;

// What both gallery blocks hold: the two arrows with their taps, the strip
// of items and the items' barrier.
struct GalleryParts {
    std::shared_ptr<platform::display::Image> left;
    std::shared_ptr<platform::display::Image> right;
    std::shared_ptr<platform::display::TapGesture> leftTap;
    std::shared_ptr<platform::display::TapGesture> rightTap;
    std::shared_ptr<platform::ui::ScrollContainer> strip;
    std::shared_ptr<util::ReadyObserver> barrier;
    std::vector<std::shared_ptr<TemplateBlockGallerySliderItem>> items;

    // Adds both arrows above what `layer` holds and makes their taps, which
    // run while `owner` lives.
    void showArrows(platform::display::DisplayObjectContainer& layer, const platform::Disposable& owner,
                    std::function<void()> onLeft, std::function<void()> onRight);
    // Drops the taps, takes the arrows out and disposes them.
    void dropArrows();
    // Drops taps and barrier and forgets everything (the strip and items
    // go with the block's display tree).
    void release();
};

} // namespace screen::tmpl::content
