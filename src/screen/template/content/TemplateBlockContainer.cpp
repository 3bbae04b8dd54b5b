/*
 * Turns a page's block models into views, has them laid out and tells the page when they are
 * ready. At the first stage add each model is matched against a shared table, whose row supplies
 * the maker and the height rule. Views that report readiness join one observer; its event asks for
 * a layout, and the container's own "ready" follows that layout. Layout requests are gathered into
 * the next frame, while draw, start and stop are passed on to the blocks in order.
 */
#include "screen/template/content/TemplateBlockContainer.h"

#include "application/core/Application.h"
#include "application/utils/ScaleUtil.h"
#include "model/template/content/ModelTemplateContent.h"
#include "model/template/content/block/ModelTemplateBlocks.h"
#include "screen/Dispatcher.h"
#include "screen/ScreenMath.h"
#include "screen/navigator/ContextMenu.h"
#include "screen/navigator/ScreenNavigator.h"
#include "screen/template/content/TemplateBlockBase.h"
#include "screen/template/content/TemplateBlockBlockGallerySliderHorizontal.h"
#include "screen/template/content/TemplateBlockBlockGallerySliderSelectableHorizontal.h"
#include "screen/template/content/TemplateBlockImageTiles.h"
#include "screen/template/content/TemplateBlockLayout.h"
#include "screen/template/content/TemplateContent.h"
#include "screen/template/content/block/TemplateBlockBrochure.h"
#include "screen/template/content/block/TemplateBlockCopy.h"
#include "screen/template/content/block/TemplateBlockFondHeadSublineCopy.h"
#include "screen/template/content/block/TemplateBlockHeadImage.h"
#include "screen/template/content/block/TemplateBlockHeadline.h"
#include "screen/template/content/block/TemplateBlockHome.h"
#include "screen/template/content/block/TemplateBlockHomeVariant2.h"
#include "screen/template/content/block/TemplateBlockImageCopy.h"
#include "screen/template/content/block/TemplateBlockSeparatorLine.h"
#include "screen/template/content/block/TemplateBlockSeparatorShadow.h"
#include "screen/template/content/block/TemplateBlockSubline.h"
#include "screen/template/content/block/TemplateBlockVideoCopy.h"
#include "screen/template/content/block/TemplateBlockVideoList.h"
#include "util/ReadyObserver.h"

#include <cmath>
#include <stdexcept>

namespace screen::tmpl::content {

namespace blocks = model::tmpl::content::block;

namespace {

template <class M>
TemplateBlockContainer::ViewRow row(const char* name, std::vector<std::string> keywords,
                                    TemplateBlockContainer::Height height)
{
    // The test is a dynamic_cast, so a row also matches models derived from M. The maker stays
    // empty here, and _initialize skips a row without one.
    return {name,
            [](const blocks::ModelTemplateBlockBase& m) { return dynamic_cast<const M*>(&m) != nullptr; },
            std::move(keywords),
            height,
            {}};
}

// The maker of a view whose constructor takes its own model class.
template <class View, class M>
TemplateBlockContainer::ViewMaker maker()
{
    // The static cast relies on the row's test having accepted the model as an M. A maker called
    // with a model of another class would have undefined behaviour.
    return [](TemplateBlockContainer& owner, const TemplateBlockContainer::BlockModel& model, double w, double h,
              double s) -> TemplateBlockContainer::Block {
        return std::make_shared<View>(&owner, std::static_pointer_cast<M>(model), w, h, s);
    };
}

template <class View, class M>
TemplateBlockContainer::ViewRow viewRow(const char* name, std::vector<std::string> keywords,
                                        TemplateBlockContainer::Height height)
{
    // The same M goes into the test and the maker, which keeps the maker's cast valid.
    auto r = row<M>(name, std::move(keywords), height);
    r.make = maker<View, M>();
    return r;
}

} // namespace

std::vector<TemplateBlockContainer::ViewRow>& TemplateBlockContainer::viewTable()
{
    using H = Height;
    // One table for all containers, built at the first call. The search takes the first row that
    // matches, so a row for a derived model class must stand before one for its base. Rows with
    // H::None give their views a NaN height, which leaves the block as tall as its content or to
    // its own default.
    static std::vector<ViewRow> rows{
        viewRow<TemplateBlockHome, blocks::ModelTemplateBlockHome>("ModelTemplateBlockHome", {"home"}, H::None),
        viewRow<TemplateBlockHomeVariant2, blocks::ModelTemplateBlockHomeVariant2>("ModelTemplateBlockHomeVariant2",
                                                                                   {"home-variant-2"}, H::PageLessBar),
        viewRow<TemplateBlockHeadImage, blocks::ModelTemplateBlockHeadImage>("ModelTemplateBlockHeadImage",
                                                                             {"head-image"}, H::HeadImage),
        viewRow<TemplateBlockHeadline, blocks::ModelTemplateBlockHeadline>("ModelTemplateBlockHeadline", {"headline"},
                                                                           H::None),
        viewRow<TemplateBlockSubline, blocks::ModelTemplateBlockSubline>("ModelTemplateBlockSubline", {"subline"},
                                                                         H::None),
        viewRow<TemplateBlockCopy, blocks::ModelTemplateBlockCopy>("ModelTemplateBlockCopy", {"copy"}, H::None),
        viewRow<TemplateBlockFondHeadSublineCopy, blocks::ModelTemplateBlockFondHeadSublineCopy>(
            "ModelTemplateBlockFondHeadSublineCopy", {"fond-head-subline-copy"}, H::None),
        viewRow<TemplateBlockBlockGallerySliderHorizontal, blocks::ModelTemplateBlockGallerySliderHorizontal>(
            "ModelTemplateBlockGallerySliderHorizontal", {"gallery-slider-horizontal"}, H::PageLessBar),
        viewRow<TemplateBlockBlockGallerySliderSelectableHorizontal,
                blocks::ModelTemplateBlockGallerySliderSelectableHorizontal>(
            "ModelTemplateBlockGallerySliderSelectableHorizontal", {"gallery-slider-selectable-horizontal"}, H::None),
        viewRow<TemplateBlockImageCopy, blocks::ModelTemplateBlockImageCopy>(
            "ModelTemplateBlockImageCopy", {"image-left-copy-right", "image-right-copy-left"}, H::None),
        viewRow<TemplateBlockSeparatorLine, blocks::ModelTemplateBlockSeparatorLine>("ModelTemplateBlockSeparatorLine",
                                                                                     {"separator-line"}, H::None),
        viewRow<TemplateBlockSeparatorShadow, blocks::ModelTemplateBlockSeparatorShadow>(
            "ModelTemplateBlockSeparatorShadow", {"separator-shadow"}, H::None),
        viewRow<TemplateBlockVideoCopy, blocks::ModelTemplateBlockVideoCopy>(
            "ModelTemplateBlockVideoCopy", {"video-left-copy-right", "video-right-copy-left"}, H::None),
        viewRow<TemplateBlockVideoList, blocks::ModelTemplateBlockVideoList>("ModelTemplateBlockVideoList",
                                                                             {"video-list"}, H::None),
        viewRow<TemplateBlockBrochure, blocks::ModelTemplateBlockBrochure>("ModelTemplateBlockBrochure", {"brochure"},
                                                                           H::None),
        viewRow<TemplateBlockImageTiles, blocks::ModelTemplateBlockImageTiles>("ModelTemplateBlockImageTiles",
                                                                                {"image-tiles"}, H::None),
    };
    return rows;
}

// Swaps the maker of one row and returns the old one, so that a caller can put it back. The table
// is shared, so the change reaches every container that builds afterwards; views already made stay
// as they are. An empty maker makes _initialize skip the models of that row.
TemplateBlockContainer::ViewMaker TemplateBlockContainer::setViewMaker(std::string_view rowName, ViewMaker make)
{
    for (auto& r : viewTable()) {
        if (r.name != rowName) continue;
        ViewMaker previous = std::move(r.make);
        r.make = std::move(make);
        return previous;
    }
    // An unknown name is an error for the caller, and the table is left unchanged.
    throw std::invalid_argument("No block view row " + std::string(rowName));
}

TemplateBlockContainer::TemplateBlockContainer(TemplateContent* owner, Model model, double width, double height,
                                               double scale)
    : containerWidth(width), containerHeight(height), scale(scale), _owner(owner), _model(std::move(model))
{
    dispatchesReadyState = true;
    _readyObserver = std::make_shared<util::ReadyObserver>();
    // The observer's event does not become the container's "ready" directly: it asks for a layout
    // first, so that the page hears of it when the blocks have been placed. The guard keeps the
    // callback from running on a container that is gone.
    _subscriptions.listen(*_readyObserver, util::ReadyObserver::EVENT_READY,
                          platform::guarded(*this, [this](platform::Event&) { layout(true); }));
    _addedListener = platform::makeListener([this](platform::Event& e) {
        // Only the container's own arrival counts, not an event whose target is another object.
        if (e.target() != this) return;
        // Removed before the build, so that taking the container off the stage and adding it again
        // does not build the blocks twice.
        removeEventListener(EVENT_ADDED_TO_STAGE, _addedListener);
        _initialize();
    });
    addEventListener(EVENT_ADDED_TO_STAGE, _addedListener);
}

TemplateBlockContainer::~TemplateBlockContainer() = default;

double TemplateBlockContainer::heightFor(Height rule) const
{
    switch (rule) {
    case Height::None: return NONE;
    case Height::PageLessBar: {
        if (!_owner) return NONE;
        // A page without a context menu loses nothing: with a screen height of 768 and a menu of
        // 48 the block gets 720, without the menu 768.
        const double bar = _owner->contextMenu ? _owner->contextMenu->menuHeight() : 0;
        return _owner->screenHeight() - bar;
    }
    case Height::HeadImage: {
        // A known container height wins: 768 at scale 1 gives 768 - 105 = 663. Otherwise the
        // height comes from the navigator, and NONE is the answer when the application, its
        // dispatcher or the navigator cannot be reached.
        if (!std::isnan(containerHeight)) return roundHalfUp(containerHeight - application::utils::scaled(105, scale));
        auto* app = application::core::Application::instance();
        auto root = app ? std::dynamic_pointer_cast<screen::Dispatcher>(app->dispatcher()) : nullptr;
        if (!root || !root->screenNavigatior()) return NONE;
        return root->screenNavigatior()->contentHeight();
    }
    }
    // Reached only by a value that is none of the named rules, since each case returns.
    return NONE;
}

double TemplateBlockContainer::height() const
{
    // 0 before the build and after dispose, when there is no layout.
    return _layout ? _layout->contentHeight() : 0;
}

void TemplateBlockContainer::_initialize()
{
    // Made before the blocks, because layout() ignores requests while there is none, and a block
    // may cause one as it builds.
    _layout = std::make_unique<TemplateBlockLayout>();
    if (_model && _model->blocks) {
        for (const auto& blockModel : *_model->blocks) {
            // A null model, a model without a row and a row without a maker are each skipped, and
            // the rest of the page is still built.
            if (!blockModel) continue;
            const ViewRow* found = nullptr;
            for (const auto& r : viewTable()) {
                if (r.matches(*blockModel)) {
                    found = &r;
                    break;
                }
            }
            if (!found || !found->make) continue;
            // The height rule is evaluated for each view at this moment, from the page as it
            // stands.
            Block view = found->make(*this, blockModel, containerWidth, heightFor(found->height), scale);
            if (!view) continue;
            // Joined before it reaches the stage: a "ready" sent while it
            // builds counts.
            if (view->dispatchesReadyState) _readyObserver->add(*view);
            if (view->magnitude && _owner) _owner->registerMagnitudee(*view);
            _blocks.push_back(view);
            addChild(view);
            // Adding a view runs its build, which may end in this container's dispose. That drops
            // the model and the list this loop walks, so the loop must not take another step.
            if (isDisposed()) return;
        }
    }
    // Started after the last view has joined, so that the wait covers the whole list. The observer
    // is tested because dispose resets it.
    if (_readyObserver) _readyObserver->start();
}

void TemplateBlockContainer::layout(bool dispatchReady)
{
    if (!_layout || isDisposed()) return;
    // Every request of a frame gives one layout; the ready flag replaces a
    // plain one that waits, and a plain one leaves a ready one waiting.
    if (_layoutWaiting && !dispatchReady) return;
    // Reached when nothing waits or when the request carries the ready flag. The calls layout(),
    // layout(true), layout() within a frame end as one run with the flag set: the second replaces
    // the first and the third returns above.
    _enterFrame.cancel();
    _layoutWaiting = true;
    platform::Scheduler& s = platform::Scheduler::current();
    _enterFrame = platform::TimerHandle(s, s.nextFrame(platform::guarded(*this, [this, dispatchReady] {
        // The callback is already running, so the handle lets go of it first; runLayout can lead
        // to a new request, which stores its own handle here.
        _enterFrame.release();
        runLayout(dispatchReady);
    })));
}

void TemplateBlockContainer::runLayout(bool dispatchReady)
{
    // Cleared before anything else, so that a request made during the layout or by a "ready"
    // listener schedules another frame instead of being taken for one that waits.
    _layoutWaiting = false;
    if (_layout) _layout->layout(*this);
    if (dispatchReady && !_readySent) {
        // Set before the event goes out, so that "ready" is sent once at most, even if a listener
        // asks for another layout with the flag.
        _readySent = true;
        dispatchEventWith(EVENT_READY);
    }
    // A listener may have disposed the container during the event, which also clears _owner; the
    // page is told only if both are still there.
    if (_owner && !isDisposed()) _owner->invalidate();
}

void TemplateBlockContainer::draw()
{
    if (!_isDrawable()) return;
    for (const auto& block : _blocks) {
        // The blocks hold their own copies of the scale and a width derived from the container's,
        // so both are renewed before each block draws.
        block->scale = scale;
        block->setBlockWidthFrom(containerWidth);
        block->draw();
    }
    // Redrawn blocks may have other heights, so their places are worked out again in the next
    // frame.
    layout();
}

void TemplateBlockContainer::start()
{
    if (!_isStartable()) return;
    for (const auto& block : _blocks) block->start();
    // Set after the blocks have started, so while they start the container still shows its earlier
    // state.
    _state = STATE_START;
}

void TemplateBlockContainer::stop()
{
    // When the state does not allow a stop, the blocks are not touched either.
    if (!_isStopable()) return;
    for (const auto& block : _blocks) block->stop();
    _state = STATE_STOP;
}

void TemplateBlockContainer::dispose()
{
    // A layout still waiting would reach a dropped page.
    _enterFrame.cancel();
    _layoutWaiting = false;
    _owner = nullptr;
    // Only this list's references go here; the views are also children and leave with the display
    // tree in Sprite::dispose below.
    _blocks.clear();
    if (_layout) _layout->dispose();
    _layout.reset();
    _model.reset();
    // Unsubscribed before the observer is disposed, so that nothing it sends can ask for a layout
    // any more.
    _subscriptions.clear();
    if (_readyObserver) _readyObserver->dispose();
    _readyObserver.reset();
    platform::display::Sprite::dispose();
}

} // namespace screen::tmpl::content
