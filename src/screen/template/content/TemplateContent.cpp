/*
 * Builds a page from the model's block containers and reports its height and readiness to the
 * owner. `_initialize` makes one of two parents, a layout container or a scroll container, fills
 * it with the containers and then starts the ready barrier. The barrier's event leads through
 * `_onContentReady` and `invalidate(true)` to `measure`, which works out the height, sends
 * "change", shows the page and sends "ready". Later code tests which of the two parents exists to
 * tell the page kinds apart. On a scrolling page, the end of a scroll may start a snap to a
 * registered block, and `_magnifying` tells the end of that snap from the end of a user's scroll.
 */
#include "screen/template/content/TemplateContent.h"

#include "model/template/content/ModelTemplateContent.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ScrollContainer.h"
#include "screen/component/DrawableBase.h"
#include "screen/navigator/ContextMenu.h"
#include "screen/template/content/TemplateBlockBase.h"
#include "screen/template/content/TemplateBlockContainer.h"
#include "screen/template/content/TemplateBlockLayout.h"
#include "util/ReadyObserver.h"
#include "util/ScrollManager.h"

#include <cmath>

namespace screen::tmpl::content {

using model::tmpl::content::ModelTemplateContent;
using model::tmpl::content::ModelTemplateContentBlockContainer;

TemplateContent::TemplateContent(Model model, double width, double height, double scale)
    : TemplateBase(std::move(model), width, height, scale)
{
    // `_initializeContainer` chooses the kind of page by testing `screenHeight()` for NaN, so a
    // NaN argument is stored as such once the base constructor has run.
    if (std::isnan(height)) setScreenHeight(NONE);
    setDispatchesReadyState(true);
    _createReadyObserver();
}

TemplateContent::~TemplateContent() = default;

TemplateContent::Model TemplateContent::model() const
{
    // Null when the stored model is of another type, so callers test the result before they read
    // from it.
    return std::dynamic_pointer_cast<ModelTemplateContent>(_model);
}

void TemplateContent::setModel(Model model)
{
    _model = std::move(model);
}

void TemplateContent::_createReadyObserver()
{
    // Both the constructor and `_initialize` come here. The second call keeps a barrier that
    // exists and makes a new one only when `_onContentReady` has already dropped the last.
    if (_readyObserver) return;
    _readyObserver = std::make_shared<util::ReadyObserver>();
    _barrierSubscription.listen(*_readyObserver, util::ReadyObserver::EVENT_READY,
                                platform::guarded(*this, [this](platform::Event&) { _onContentReady(); }));
}

void TemplateContent::_onContentReady()
{
    // Dropping the barrier here lets a page that builds again get a fresh one from
    // `_createReadyObserver`. The measurement asked for below carries the ready flag, so it takes
    // the place of a plain one that still waits.
    _barrierSubscription.clear();
    if (_readyObserver) _readyObserver->dispose();
    _readyObserver.reset();
    invalidate(true);
}

void TemplateContent::_initialize()
{
    // The order matters: the parent must exist before the containers are added to it, and the
    // barrier starts last, when every container it has to wait for is registered.
    _createReadyObserver();
    _initializeContainer();
    const auto m = model();
    _initializeContent(m ? m->contents : std::nullopt);
    // Held: the barrier may fire, and be dropped, inside its own start.
    if (auto barrier = _readyObserver) barrier->start();
}

void TemplateContent::_initializeContainer()
{
    // NaN equals nothing, itself included, hence `isnan`. This branch leaves `_scrollContainer`
    // null, which is what turns off magnitude blocks and snapping for the page.
    if (std::isnan(screenHeight())) {
        _contentContainer = std::make_shared<screen::component::DisplayObjectLayoutContainer>();
        _contentContainer->setLayout(screen::component::DisplayObjectLayoutContainer::LAYOUT_VERTICAL);
        _contentContainer->setVisible(false);
        addChild(_contentContainer);
        return;
    }
    _scrollContainer = std::make_shared<platform::ui::ScrollContainer>();
    _scrollContainer->setSize(screenWidth(), screenHeight());
    _scrollContainer->setVerticalScrollPolicy(platform::ui::ScrollPolicy::On);
    _scrollContainer->setHorizontalScrollPolicy(platform::ui::ScrollPolicy::Off);
    auto stack = std::make_shared<platform::ui::VerticalLayout>();
    stack->setUseVirtualLayout(false);
    _scrollContainer->setLayout(stack);
    // Only an explicit false in the meta switches the elastic edges off; missing meta or a missing
    // value leaves them on.
    bool elastic = true;
    if (_model && _model->meta) {
        const auto v = _model->meta->getBool({"settings", "elasticity"});
        if (v && !*v) elastic = false;
    }
    _scrollContainer->setHasElasticEdges(elastic);
    _scrollContainer->setMinimumDragDistance(DRAG_DISTANCE);
    _scrollContainer->setVisible(false);
    addChild(_scrollContainer);
}

void TemplateContent::_initializeContent(
    const std::optional<std::vector<std::shared_ptr<ModelTemplateContentBlockContainer>>>& contents)
{
    // Without a list no measurement is requested here; the page then gets its first one when the
    // barrier reports.
    if (!contents) return;
    for (const auto& element : *contents) {
        if (!element) continue;
        auto container = std::make_shared<TemplateBlockContainer>(this, element, screenWidth(), screenHeight(),
                                                                  scale());
        // The barrier has to listen before `addChild` below, because a container may build and
        // report "ready" inside that call.
        if (container->dispatchesReadyState && _readyObserver) _readyObserver->add(*container);
        _contents.push_back(container);
        // On the stage: the container builds its blocks now, and registers
        // its magnitude blocks before the next element.
        if (_scrollContainer) {
            _scrollContainer->addChild(container);
        } else if (_contentContainer) {
            _contentContainer->addChild(container);
        }
        // Adding a child runs the container's build, which can end in this page being disposed;
        // `_contents` is then already cleared and nothing more may be added.
        if (isDisposed()) return;
    }
    invalidate();
    if (_scrollContainer) {
        // Must follow the loop: the magnitude entries arrive while the containers are added, and
        // an empty list means no scroll listener at all.
        _manageMagnitudees();
        util::ScrollManager::add(*_scrollContainer, SCROLL_PRIORITY);
    }
}

// The entry holds the block weakly, so the list never keeps a removed block alive.
void TemplateContent::registerMagnitudee(TemplateBlockBase& block, double top)
{
    if (!_scrollContainer) return;
    _magnitudees.push_back({std::static_pointer_cast<TemplateBlockBase>(block.shared_from_this()), top});
}

void TemplateContent::invalidate(bool dispatchReady)
{
    if (isDisposed()) return;
    // All plain requests of a frame give one measurement; the ready flag
    // replaces a plain one that waits, a plain one leaves a ready one.
    if (_measurementWaiting && !dispatchReady) return;
    // Example for one frame: `invalidate()` schedules a plain measurement, `invalidate(true)`
    // cancels it and schedules a ready one, and a further `invalidate()` returns early. The result
    // is a single `measure(true)`.
    _enterFrame.cancel();
    _measurementWaiting = true;
    _measurementReady = dispatchReady;
    platform::Scheduler& s = platform::Scheduler::current();
    _enterFrame = platform::TimerHandle(s, s.nextFrame(platform::guarded(*this, [this, dispatchReady] {
        // The timer has fired, so the handle lets go of it before `measure`, whose listeners may
        // call `invalidate` and put a new timer in its place.
        _enterFrame.release();
        measure(dispatchReady);
    })));
}

// The height comes from the layout container, or on a scrolling page from a sum over the children:
// two containers whose block layouts report 300 and 450 give 750. A container without a block
// layout counts as 0, any other child by its own height.
void TemplateContent::measure(bool dispatchReady)
{
    if (_contentContainer) {
        _contentContainer->layout();
        _contentHeight = _contentContainer->contentHeight();
    } else if (_scrollContainer) {
        _scrollContainer->remeasureContent();
        double sum = 0;
        for (const auto& child : _scrollContainer->children()) {
            if (auto* c = dynamic_cast<TemplateBlockContainer*>(child.get())) {
                sum += c->getBlockLayout() ? c->getBlockLayout()->contentHeight() : 0;
            } else {
                sum += child->height();
            }
        }
        _contentHeight = sum;
    } else {
        _contentHeight = 0;
    }
    // Cleared before the event goes out, so that a "change" listener calling `invalidate()` gets a
    // new measurement instead of being taken for a duplicate.
    _measurementWaiting = false;
    _measurementReady = false;
    // Holds the page through the "change" event, whose listeners may dispose of it; the check
    // after the event still needs the object.
    auto pin = lifeline().pin();
    _dispatchChange();
    if (!dispatchReady || isDisposed()) return;
    // Shown after "change" and before "ready", so a "ready" listener finds the page measured and
    // visible.
    if (_contentContainer) _contentContainer->setVisible(true);
    if (_scrollContainer) _scrollContainer->setVisible(true);
    dispatchEventWith(EVENT_READY);
}

void TemplateContent::_dispatchChange()
{
    dispatchEventWith(EVENT_CHANGE);
}

// ---------------------------------------------------------------- magnitude snap

void TemplateContent::_manageMagnitudees()
{
    if (!_scrollContainer || _magnitudees.empty()) return;
    _scrollSubscriptions.listen(*_scrollContainer, platform::ui::Scroller::EVENT_SCROLL_COMPLETE,
                                platform::guarded(*this, [this](platform::Event&) { onScrollComplete(); }));
}

// The top is worked out at the first scroll end that needs it, since a block has no final position
// while it registers. A container at y 600 with the block at y 40 gives 640, written back into the
// entry. If the block is gone before that, the NaN is returned and the caller skips the entry.
double TemplateContent::magnitudeeTop(Magnitudee& entry) const
{
    if (std::isnan(entry.top)) {
        auto block = entry.block.lock();
        if (!block) return entry.top;
        const double containerY = block->parent() ? block->parent()->y() : 0;
        entry.top = containerY + block->y();
    }
    return entry.top;
}

void TemplateContent::onScrollComplete()
{
    if (!_scrollContainer) return;
    // This is the end of the throw that `snapTo` began, so it must not be examined for another
    // snap.
    if (_magnifying) {
        endSnap();
        return;
    }
    _scrollContainer->stopScrolling();
    const double p = _scrollContainer->verticalScrollPosition();
    // With a screen height of 1000, t is 200, and a block top at 640 catches positions strictly
    // between 440 and 840. Where the ranges of several blocks overlap, the first registered wins,
    // not the nearest.
    const double t = 0.2 * screenHeight();
    for (auto& entry : _magnitudees) {
        const double top = magnitudeeTop(entry);
        if (std::isnan(top)) continue;
        if (top - t < p && p < top + t) {
            snapTo(top);
            return;
        }
    }
}

void TemplateContent::snapTo(double top)
{
    // Set before the throw, so that its completion reaches `endSnap`; otherwise the position
    // reached would match the same block and snap again. The longer drag distance holds until
    // `endSnap`'s listener restores the short one.
    _magnifying = true;
    _scrollContainer->setMinimumDragDistance(SNAP_DRAG_DISTANCE);
    // The menu's height is taken off so the block's top comes to rest below it: top 640 with a
    // menu of 60 scrolls to 580.
    const double bar = contextMenu ? contextMenu->menuHeight() : 0;
    // The scroll container completes a scroll to where it already is on the
    // next frame, which ends the snap as any other.
    _scrollContainer->throwTo(NONE, top - bar);
}

void TemplateContent::endSnap()
{
    _scrollContainer->stopScrolling();
    _magnifying = false;
    // The short drag distance comes back with the second scroll event after
    // the snap: the user's next scroll has then begun.
    _snapSubscription.clear();
    // Counting starts over with each snap, as the previous one may have ended with its listener
    // still waiting.
    _scrollsAfterSnap = 0;
    _snapSubscription.listen(*_scrollContainer, platform::ui::Scroller::EVENT_SCROLL,
                             platform::guarded(*this, [this](platform::Event&) {
                                 // The first scroll event raises the count to 1 and returns; the
                                 // second makes it 2, ends this subscription and restores the drag
                                 // distance.
                                 if (++_scrollsAfterSnap < 2) return;
                                 _snapSubscription.clear();
                                 if (_scrollContainer) _scrollContainer->setMinimumDragDistance(DRAG_DISTANCE);
                             }));
}

// ---------------------------------------------------------------- life cycle

void TemplateContent::draw()
{
    if (!_isDrawable()) return;
    for (const auto& c : _contents) c->draw();
}

void TemplateContent::start()
{
    // When the page may not start, neither the containers nor the base are touched. `stop` works
    // the same way, containers first.
    if (!_isStartable()) return;
    for (const auto& c : _contents) c->start();
    TemplateBase::start();
}

void TemplateContent::stop()
{
    if (!_isStopable()) return;
    for (const auto& c : _contents) c->stop();
    TemplateBase::stop();
}

void TemplateContent::_cancelMeasurement()
{
    // The waiting flag has to fall together with the timer: left true, it would make
    // `invalidate()` drop every plain request. The entries go too, since their kept tops belong to
    // the old build.
    _enterFrame.cancel();
    _measurementWaiting = false;
    _measurementReady = false;
    _magnifying = false;
    _snapSubscription.clear();
    _scrollSubscriptions.clear();
    _magnitudees.clear();
}

void TemplateContent::dispose()
{
    // The timer and the scroll listeners go first, so none can run against a half-emptied page.
    // The barrier is likewise unsubscribed before it is disposed, and the base comes last.
    _cancelMeasurement();
    _contentContainer.reset();
    _contents.clear();
    _barrierSubscription.clear();
    if (_readyObserver) _readyObserver->dispose();
    _readyObserver.reset();
    _scrollContainer.reset();
    TemplateBase::dispose();
}

} // namespace screen::tmpl::content
