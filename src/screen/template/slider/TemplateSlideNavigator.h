#pragma once

#include "platform/core/Scheduler.h"
#include "platform/core/Subscriptions.h"
#include "platform/display/Sprite.h"

#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::anim {
class Animatable;
}
namespace platform::display {
class SwipeGesture;
}
namespace platform::ui {
class ScrollContainer;
}
namespace util {
class ReadyObserver;
}

namespace screen::tmpl::slider {

class TemplateSlide;
class TemplateSlideNavigatorRibbon;

// The host of a slide show's slides: a vertical viewport of the show's size
// that clips and scrolls the shown slide (registered with the scroll arbiter
// at priority 20), a loading overlay while the teasers of all slides build,
// the horizontal transitions between slides with their title ribbons, the
// swipes on draggable teaser blocks and the release of a condemnable
// slide's content when the show is covered.
//
// "scroll" (data: the viewport's vertical position, double) is sent for
// every scroll of the viewport while anybody listens for it here.
class TemplateSlideNavigator final : public platform::display::Sprite {
public:
    static constexpr const char* EVENT_SCROLL = "scroll";
    static constexpr int SCROLL_PRIORITY = 20;
    static constexpr double NO_INDEX = std::numeric_limits<double>::quiet_NaN();

    struct Options {
        std::optional<bool> elasticity;
    };

    TemplateSlideNavigator(double slideWidth, double slideHeight, double scale, Options options = {});
    ~TemplateSlideNavigator() override;

    const double slideWidth;
    const double slideHeight;
    const double scale;
    double transitionDuration = 0.5;

    // Appends the slide and its ribbon; answers the slide's index.
    std::size_t addSlide(const std::string& text, std::shared_ptr<TemplateSlide> slide);
    // Builds every slide's teaser behind the loading overlay, waits for them
    // (at most 5000 ms) and shows slide showIndex. Once.
    void load(std::size_t showIndex = 0);
    // Shows that slide: at once the first time, later with a transition.
    // Nothing before loading has finished, during a transition, for the
    // shown slide or for an index without a slide.
    void showSlide(std::size_t index);
    // Releases the shown slide's content when it is condemnable, and scrolls
    // back to the top at once.
    void unloadCondemnableContents();

    void draw();
    void start();
    void stop();

    // The shown slide's index, none before the first show.
    std::optional<std::size_t> shownIndex() const { return _shown; }
    bool isInTransition() const { return _inTransition; }
    bool isLoaded() const { return _loaded; }
    bool isLoading() const { return _barrier != nullptr; }
    platform::ui::ScrollContainer& viewport() const { return *_viewport; }
    platform::display::Sprite& overlay() const { return *_overlay; }
    const std::vector<std::shared_ptr<TemplateSlide>>& slides() const { return _slides; }
    const std::vector<std::shared_ptr<TemplateSlideNavigatorRibbon>>& ribbons() const { return _ribbons; }
    std::size_t swipeCount() const { return _swipes.size(); }
    // Whether the viewport is re-measured on the next frame.
    bool isRemeasurePending() const { return _remeasure.active(); }

    void dispose() override;

protected:
    void listenerAdded(const std::string& type) override;

private:
    void _onPreloaded();
    void _showSlideInternal(std::size_t index);
    void _transition(std::size_t from, std::size_t to);
    void _placeRibbons(std::size_t shown);
    void _animateRibbons(std::size_t from, std::size_t to);
    void _swipe(int step);
    void _refreshMask();
    void _followChange(std::size_t index);
    void _setVerticalScrolling(bool on);
    void _run(std::shared_ptr<platform::anim::Animatable> animation);
    void _forwardScroll();

    std::optional<bool> _elasticity;
    std::shared_ptr<platform::ui::ScrollContainer> _viewport;
    std::shared_ptr<platform::display::Sprite> _overlay;
    std::shared_ptr<util::ReadyObserver> _barrier;
    std::vector<std::shared_ptr<TemplateSlide>> _slides;
    std::vector<std::shared_ptr<TemplateSlideNavigatorRibbon>> _ribbons;
    std::vector<std::shared_ptr<platform::display::SwipeGesture>> _swipes;
    // Tweens and delayed calls of the running transition, removed at dispose.
    std::vector<std::shared_ptr<platform::anim::Animatable>> _animations;
    std::optional<std::size_t> _shown;
    bool _inTransition = false;
    bool _loaded = false;
    platform::TimerHandle _remeasure;
    platform::Subscriptions _slideSubscriptions;
    platform::Subscriptions _changeSubscription;
    platform::Subscriptions _readySubscription;
    platform::Subscriptions _viewportScroll;
    platform::Subscriptions _stageSubscription;
};

} // namespace screen::tmpl::slider
