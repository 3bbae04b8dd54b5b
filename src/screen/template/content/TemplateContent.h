#pragma once

#include "platform/core/Scheduler.h"
#include "platform/core/Subscriptions.h"
#include "screen/template/TemplateBase.h"

#include <memory>
#include <vector>

namespace model::tmpl::content {
class ModelTemplateContent;
class ModelTemplateContentBlockContainer;
} // namespace model::tmpl::content
namespace platform::ui {
class ScrollContainer;
}
namespace screen::component {
class DisplayObjectLayoutContainer;
}
namespace util {
class ReadyObserver;
}

namespace screen::tmpl::content {

class TemplateBlockBase;
class TemplateBlockContainer;

// A content page: the block containers of a "content" file, one under
// another. With a screen height it scrolls by itself in a scroll container
// of its size (registered with the scroll arbiter at priority 10); without
// one (NaN, a slide's content) the containers stack in a vertical layout
// container and the page is as tall as its content.
//
// The page stays hidden until every container has reported "ready" (or the
// barrier's 5000 ms have passed), is measured on the next display frame,
// sends "change", shows itself and sends "ready". Later measurements only
// send "change". On a scrolling page the blocks marked `magnitude` pull the
// scroll to their top when a scroll ends within a fifth of the page height
// of it.
class TemplateContent : public TemplateBase {
public:
    static constexpr const char* EVENT_CHANGE = "change";
    static constexpr int SCROLL_PRIORITY = 10;
    static constexpr double SNAP_DRAG_DISTANCE = 0.3;
    static constexpr double DRAG_DISTANCE = 0.04;

    using Model = std::shared_ptr<model::tmpl::content::ModelTemplateContent>;
    using Container = std::shared_ptr<TemplateBlockContainer>;

    // A NaN height makes a page without a height of its own.
    explicit TemplateContent(Model model, double width = NONE, double height = NONE, double scale = NONE);
    ~TemplateContent() override;

    Model model() const;
    void setModel(Model model);
    const std::vector<Container>& contents() const { return _contents; }
    double contentHeight() const { return _contentHeight; }
    // Null on a page without a screen height (and before the first build).
    platform::ui::ScrollContainer* scrollContainer() const { return _scrollContainer.get(); }
    screen::component::DisplayObjectLayoutContainer* contentContainer() const { return _contentContainer.get(); }

    // From the containers while they build: a block the scroll snaps to. A
    // NaN top is worked out when first needed, and then kept. Nothing on a
    // page without a scroll container.
    virtual void registerMagnitudee(TemplateBlockBase& block, double top = NONE);
    // A measurement on the next display frame; see the source for how
    // requests collapse.
    virtual void invalidate(bool dispatchReady = false);
    void draw() override;
    void start() override;
    void stop() override;
    void dispose() override;

protected:
    struct Magnitudee {
        std::weak_ptr<TemplateBlockBase> block;
        double top;
    };

    virtual void _onContentReady();
    void _initialize() override;
    virtual void _createReadyObserver();
    virtual void _initializeContainer();
    virtual void _initializeContent(
        const std::optional<std::vector<std::shared_ptr<model::tmpl::content::ModelTemplateContentBlockContainer>>>&
            contents);
    virtual void _manageMagnitudees();
    virtual void _dispatchChange();

    // Drops what a build made, for a page that builds again (the slide):
    // the waiting measurement, a snap under way and the magnitude entries.
    void _cancelMeasurement();

    double _contentHeight = 0;
    std::shared_ptr<screen::component::DisplayObjectLayoutContainer> _contentContainer;
    std::shared_ptr<platform::ui::ScrollContainer> _scrollContainer;
    platform::TimerHandle _enterFrame;
    bool _measurementWaiting = false;
    bool _measurementReady = false;
    std::vector<Magnitudee> _magnitudees;
    bool _magnifying = false;
    std::shared_ptr<util::ReadyObserver> _readyObserver;
    std::vector<Container> _contents;

private:
    void measure(bool dispatchReady);
    void onScrollComplete();
    void snapTo(double top);
    void endSnap();
    double magnitudeeTop(Magnitudee& entry) const;

    platform::Subscriptions _barrierSubscription;
    platform::Subscriptions _scrollSubscriptions;
    platform::Subscriptions _snapSubscription;
    int _scrollsAfterSnap = 0;
};

} // namespace screen::tmpl::content
