#pragma once

#include "platform/core/Scheduler.h"
#include "platform/core/Subscriptions.h"
#include "platform/display/Sprite.h"

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace model::tmpl::content {
class ModelTemplateContentBlockContainer;
}
namespace model::tmpl::content::block {
class ModelTemplateBlockBase;
}
namespace util {
class ReadyObserver;
}

namespace screen::tmpl::content {

class TemplateBlockBase;
class TemplateBlockLayout;
class TemplateContent;

// The view of one block container of a page (or of a slide's teaser): it
// makes the view of each block model through its view table, waits for the
// blocks that announce readiness, stacks the blocks through its
// TemplateBlockLayout on the next display frame and then reports "ready"
// once and asks its page for a measurement.
class TemplateBlockContainer : public platform::display::Sprite {
public:
    static constexpr const char* STATE_START = "start";
    static constexpr const char* STATE_STOP = "stop";
    static constexpr const char* EVENT_READY = "ready";
    static constexpr double NONE = std::numeric_limits<double>::quiet_NaN();

    using Model = std::shared_ptr<model::tmpl::content::ModelTemplateContentBlockContainer>;
    using BlockModel = std::shared_ptr<model::tmpl::content::block::ModelTemplateBlockBase>;
    using Block = std::shared_ptr<TemplateBlockBase>;

    // The height a view is given.
    enum class Height {
        None,        // NaN
        PageLessBar, // the page's screenHeight less its context-menu bar
        HeadImage,   // [containerHeight - 105 s], in a slide the navigator's contentHeight
    };
    using ViewMaker = std::function<Block(TemplateBlockContainer& owner, const BlockModel& model, double width,
                                          double height, double scale)>;
    // One row per block model class: its name, the test of the class, the
    // file keywords it stands for, the height rule and the view's maker. A
    // row without a maker makes no view: the model is skipped.
    struct ViewRow {
        std::string name;
        std::function<bool(const model::tmpl::content::block::ModelTemplateBlockBase&)> matches;
        std::vector<std::string> keywords;
        Height height = Height::None;
        ViewMaker make;
    };
    static std::vector<ViewRow>& viewTable();
    // Replaces the maker of the named row and answers the one it held
    // (std::invalid_argument for a name that is no row).
    static ViewMaker setViewMaker(std::string_view rowName, ViewMaker make);

    TemplateBlockContainer(TemplateContent* owner, Model model, double width = NONE, double height = NONE,
                           double scale = NONE);
    ~TemplateBlockContainer() override;

    const std::string& state() const { return _state; }
    TemplateContent* owner() const { return _owner; }
    const Model& model() const { return _model; }
    const std::vector<Block>& blocks() const { return _blocks; }
    // Null before the blocks are built.
    TemplateBlockLayout* getBlockLayout() const { return _layout.get(); }
    // The height the view table gives a block of that rule.
    double heightFor(Height rule) const;

    // The layout's content height (0 before the first layout): the page
    // stacks its containers by it, whatever their first block's top.
    double height() const override;

    // On the next display frame (collapsed, see the source); with the flag
    // the container sends "ready" after it.
    void layout(bool dispatchReady = false);
    // Gives every block the container's width (less its side paddings) and
    // scale again, calls its draw, then asks for a plain layout.
    virtual void draw();
    virtual void start();
    virtual void stop();
    void dispose() override;

    double containerWidth;
    double containerHeight;
    double scale;
    bool dispatchesReadyState = false;

protected:
    virtual bool _isDrawable() const { return stage() != nullptr; }
    virtual bool _isStartable() const { return stage() != nullptr && _state != STATE_START; }
    virtual bool _isStopable() const { return _state != STATE_STOP; }
    virtual void _initialize();

    std::string _state = STATE_STOP;
    TemplateContent* _owner;
    std::unique_ptr<TemplateBlockLayout> _layout;

private:
    void runLayout(bool dispatchReady);

    Model _model;
    platform::TimerHandle _enterFrame;
    bool _layoutWaiting = false;
    bool _readySent = false;
    std::shared_ptr<util::ReadyObserver> _readyObserver;
    platform::Subscriptions _subscriptions;
    platform::Listener _addedListener;
    std::vector<Block> _blocks;
};

} // namespace screen::tmpl::content
