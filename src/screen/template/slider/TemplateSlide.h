#pragma once

#include "platform/core/Subscriptions.h"
#include "screen/template/content/TemplateContent.h"

#include <memory>

namespace model::tmpl::slider {
class ModelTemplateSliderSlide;
}
namespace platform::display {
class Image;
class MovieClip;
class TapGesture;
} // namespace platform::display

namespace screen::tmpl::slider {

class TemplateSlideNavigator;

// One slide of a slide show: a content page without a height of its own
// (the navigator's viewport scrolls it) under the slide's teaser. The
// teaser is built at the first stage add, which the show's preload makes
// for every slide, and laid out one frame after its barrier fires ("preload",
// once per slide, also while the slide is hidden). The content page is built
// at a focus that finds no content, below the teaser, with a small loader at
// the foot of the slide's first screen while it builds; once built and
// taller than the slide, a scroll-down icon stands there instead. The
// content is released again (unloadContent) on "hd" screens and for slides
// marked condemnable.
//
// States: 0 new, 1 teaser building, 2 teaser ready, 3 content building,
// 4 complete.
class TemplateSlide final : public content::TemplateContent {
public:
    static constexpr const char* EVENT_PRELOAD = "preload";
    static constexpr const char* EVENT_SCROLL_ICON = "scroll-icon";

    using SlideModel = std::shared_ptr<model::tmpl::slider::ModelTemplateSliderSlide>;

    enum State { STATE_NEW = 0, STATE_TEASER_BUILDING = 1, STATE_TEASER_READY = 2, STATE_CONTENT_BUILDING = 3,
                 STATE_COMPLETE = 4 };

    explicit TemplateSlide(SlideModel model, double width = NONE, double height = NONE, double scale = NONE);
    ~TemplateSlide() override;

    // The hosting navigator, set before the slide reaches the stage.
    TemplateSlideNavigator* owner = nullptr;
    // From the slide model's meta "content" / "condemnable".
    bool hasCondemnableContents = false;

    const SlideModel& modelSlide() const { return _modelSlide; }
    void setModelSlide(SlideModel model);
    // Null before the first stage add.
    content::TemplateBlockContainer* teaser() const { return _teaser.get(); }
    int slideState() const { return _slideState; }
    bool isComplete() const { return _slideState == STATE_COMPLETE; }
    bool isFocused() const { return _focused; }
    platform::display::MovieClip* loader() const { return _loader.get(); }
    platform::display::Image* scrollIcon() const { return _icon.get(); }

    void invalidate(bool dispatchReady = false) override;
    void draw() override;
    void start() override;
    void stop() override;
    // Releases the content page on "hd" screens and for a condemnable slide.
    void unloadContent();
    void dispose() override;

protected:
    void _initialize() override;
    void _focus();
    void _onContentReady() override;
    void _dispatchChange() override;
    void _blur();

private:
    void _onTeaserReady();
    void _applyScrollIcon();
    void _removeScrollIcon();
    void _removeLoader();
    double _slideHeight() const;

    SlideModel _modelSlide;
    int _slideState = STATE_NEW;
    bool _focused = false;
    std::shared_ptr<screen::component::DisplayObjectLayoutContainer> _teaserColumn;
    std::shared_ptr<content::TemplateBlockContainer> _teaser;
    std::shared_ptr<util::ReadyObserver> _teaserBarrier;
    std::shared_ptr<platform::display::MovieClip> _loader;
    std::shared_ptr<platform::display::Image> _icon;
    std::shared_ptr<platform::display::TapGesture> _iconTap;
    platform::Subscriptions _ownerScroll;
};

} // namespace screen::tmpl::slider
