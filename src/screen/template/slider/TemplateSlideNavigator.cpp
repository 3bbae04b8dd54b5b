/*
 * Runs a slide show inside one scrolling viewport: slides and their ribbons are collected first,
 * then preloaded behind an overlay, then shown one at a time. addSlide must come before load,
 * since load puts the collected slides on the stage and waits for their preload events, and
 * showSlide is ignored until that wait ends. Taps on ribbons and swipes on blocks both end in
 * showSlide, which places the first slide directly and animates each later change. The shown index
 * and the transition flag decide which calls are accepted, and vertical scrolling is held off
 * while an incoming slide is still incomplete.
 */
#include "screen/template/slider/TemplateSlideNavigator.h"

#include "model/template/content/block/ModelTemplateBlockBase.h"
#include "platform/anim/Juggler.h"
#include "platform/anim/Transitions.h"
#include "platform/anim/Tween.h"
#include "platform/display/GestureManager.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Quad.h"
#include "platform/display/SwipeGesture.h"
#include "platform/ui/ScrollContainer.h"
#include "screen/ScreenMath.h"
#include "screen/template/content/BlockParts.h"
#include "screen/template/content/TemplateBlockBase.h"
#include "screen/template/content/TemplateBlockContainer.h"
#include "screen/template/slider/RibbonLayout.h"
#include "screen/template/slider/TemplateSlide.h"
#include "screen/template/slider/TemplateSlideNavigatorRibbon.h"
#include "screen/theme/VelmoTheme.h"
#include "util/ReadyObserver.h"
#include "util/ScrollManager.h"

#include <algorithm>
#include <cmath>

namespace screen::tmpl::slider {

using platform::anim::Juggler;
using platform::anim::Tween;
using platform::ui::ScrollPolicy;
using theme::VelmoTheme;

namespace {

// False when the block has no model or meta, or when the flag is absent, so a block has to opt in
// to swiping.
bool isDraggable(const content::TemplateBlockBase& block)
{
    const auto& model = block.getModelBase();
    if (!model || !model->meta) return false;
    return model->meta->getBool({"slide", "dragable"}).value_or(false);
}

// One width per ribbon in slide order, so an index means the same slide here, in the ribbon list
// and in the layout results. A ribbon not yet built counts as 0.
std::vector<double> ribbonWidths(const std::vector<std::shared_ptr<TemplateSlideNavigatorRibbon>>& ribbons)
{
    std::vector<double> widths;
    widths.reserve(ribbons.size());
    for (const auto& r : ribbons) widths.push_back(r->ribbonWidth());
    return widths;
}

} // namespace

TemplateSlideNavigator::TemplateSlideNavigator(double width, double height, double s, Options options)
    : slideWidth(width), slideHeight(height), scale(s), _elasticity(options.elasticity)
{
    _viewport = std::make_shared<platform::ui::ScrollContainer>();
    _viewport->setSize(slideWidth, slideHeight);
    _viewport->setClipContent(true);
    _viewport->setHasElasticEdges(_elasticity.value_or(true));
    // Horizontal scrolling is never switched on, as sideways movement belongs to the slide tweens.
    // Vertical scrolling waits for the preload to finish.
    _viewport->setHorizontalScrollPolicy(ScrollPolicy::Off);
    _viewport->setVerticalScrollPolicy(ScrollPolicy::Off);
    addChild(_viewport);

    _overlay = std::make_shared<platform::display::Sprite>();
    if (auto theme = VelmoTheme::current()) {
        auto fond = theme->getFond(slideWidth, slideHeight);
        fond->setAlpha(0.9);
        _overlay->addChild(fond);
        auto loader = theme->getLoaderAnimation();
        // Scaled before centring, because the offset is taken from the loader's width and height:
        // a 64 wide loader in a 1024 wide show lands at x 480.
        loader->setScale(scale);
        loader->setPosition(roundHalfUp(slideWidth / 2 - loader->width() / 2),
                            roundHalfUp(slideHeight / 2 - loader->height() / 2));
        _overlay->addChild(loader);
    }
    _overlay->setVisible(false);
    _overlay->setTouchable(false);
    // Added after the viewport so that it covers the slides and ribbons. Without a theme it stays
    // an empty sprite.
    addChild(_overlay);

    // The arbiter forgets a container that leaves the stage: register the
    // viewport at every arrival.
    _stageSubscription.listen(*_viewport, EVENT_ADDED_TO_STAGE, [this](platform::Event& e) {
        if (e.target() == _viewport.get()) util::ScrollManager::add(*_viewport, SCROLL_PRIORITY);
    });
}

TemplateSlideNavigator::~TemplateSlideNavigator() = default;

std::size_t TemplateSlideNavigator::addSlide(const std::string& text, std::shared_ptr<TemplateSlide> slide)
{
    // Taken before the push, so it is the new slide's own position. The ribbon's listener below
    // captures it, which holds because slides are only ever appended until dispose empties the
    // list.
    const std::size_t index = _slides.size();
    _slides.push_back(slide);
    slide->owner = this;
    slide->setScreenScale(scale);
    slide->setScreenSize(slideWidth, slideHeight);
    // Must follow setScreenSize, which has just given the slide a height: clearing it lets the
    // page grow past the viewport and be scrolled.
    slide->setScreenHeight(TemplateSlide::NONE);
    slide->setVisible(false);
    _slideSubscriptions.listen(*slide, TemplateSlide::EVENT_SCROLL_ICON, [this](platform::Event&) {
        // Scrolls down by exactly one screen: in a show 600 high, the part of the page that starts
        // at y 600 comes to the top. NaN leaves the horizontal position without a target.
        _viewport->throwTo(platform::ui::Control::NaN, slideHeight);
    });

    auto ribbon = std::make_shared<TemplateSlideNavigatorRibbon>(text, slideHeight);
    ribbon->setVisible(false);
    _ribbons.push_back(ribbon);
    _viewport->addChild(ribbon);
    _slideSubscriptions.listen(*ribbon, TemplateSlideNavigatorRibbon::EVENT_TRIGGERED,
                               [this, index](platform::Event&) { showSlide(index); });
    return index;
}

void TemplateSlideNavigator::load(std::size_t showIndex)
{
    // A live barrier means loading is under way and _loaded means it has ended, so a second call
    // does nothing in either phase.
    if (_loaded || _barrier) return;
    _overlay->setVisible(true);
    _barrier = content::parts::readyBarrier(*this, [this, showIndex] {
        // Has to run before showSlide, which returns early while _loaded is still false.
        _onPreloaded();
        showSlide(showIndex);
    }, TemplateSlide::EVENT_PRELOAD);
    for (std::size_t i = 0; i < _slides.size(); ++i) {
        auto& slide = _slides[i];
        // Joined to the barrier before the slide enters the viewport, because that step can start
        // the teaser and the slide's preload event must not be missed.
        _barrier->add(*slide);
        // Below the ribbons, which stay on top.
        _viewport->addChildAt(slide, int(i));
        // Read only after the slide was added, since a slide has no teaser before its first stage
        // add.
        if (!slide->teaser()) continue;
        for (const auto& block : slide->teaser()->blocks()) {
            if (!block || !isDraggable(*block) || !platform::display::GestureManager::hasCurrent()) continue;
            for (auto direction : {platform::display::SwipeDirection::Left, platform::display::SwipeDirection::Right}) {
                auto swipe = std::make_shared<platform::display::SwipeGesture>(*block, direction);
                // Swiping left pulls in the following slide (+1), swiping right the preceding one
                // (-1).
                const int step = direction == platform::display::SwipeDirection::Left ? 1 : -1;
                swipe->addEventListener(platform::display::Gesture::EVENT_RECOGNIZED,
                                        platform::makeListener(platform::guarded(
                                            *this, [this, step](platform::Event&) { _swipe(step); })));
                _swipes.push_back(swipe);
            }
        }
    }
    // Started last, when every slide has been registered.
    _barrier->start();
}

void TemplateSlideNavigator::_onPreloaded()
{
    content::parts::dropBarrier(_barrier);
    _overlay->setVisible(false);
    _loaded = true;
    _setVerticalScrolling(true);
}

void TemplateSlideNavigator::showSlide(std::size_t index)
{
    // The index test also covers an empty show, where even 0 is out of range. Calls made during a
    // transition are dropped, not queued.
    if (!_loaded || _inTransition || index >= _slides.size() || (_shown && *_shown == index)) return;
    util::ScrollManager::free();
    _showSlideInternal(index);
}

void TemplateSlideNavigator::_showSlideInternal(std::size_t index)
{
    // From the second show on, _shown names the slide to leave, and the transition itself updates
    // it at its end.
    if (_shown) {
        _transition(*_shown, index);
        return;
    }
    _shown = index;
    auto& slide = *_slides[index];
    // Drawn and positioned while still hidden, then started once visible.
    slide.draw();
    slide.setPosition(0, 0);
    slide.setVisible(true);
    slide.setTouchable(true);
    util::ScrollManager::free();
    slide.start();
    _refreshMask();
    _followChange(index);
    _placeRibbons(index);
}

// Slides the old page out and the new one in, side by side, over the same duration. _shown keeps
// naming the old slide until the incoming tween completes, so draw, start and stop still go to the
// old one in the meantime.
void TemplateSlideNavigator::_transition(std::size_t from, std::size_t to)
{
    // A ribbon fade of the last transition may still run a frame or two
    // past its end: it is stopped and every ribbon stands where it belongs.
    for (const auto& a : _animations) Juggler::main().remove(a.get());
    _animations.clear();
    // Resets position, alpha and visibility too, because _animateRibbons plans from the ribbons'
    // current state and a half-faded ribbon would distort the plan.
    _placeRibbons(from);
    _inTransition = true;
    // From here on, changes of the leaving slide no longer trigger a re-measure. The incoming
    // slide is followed once it has arrived.
    _changeSubscription.clear();
    const double width = _viewport->width();
    // Going from slide 2 to slide 0 in a viewport 1024 wide, the new slide enters from x -1024 and
    // the old one leaves towards 1024. Going forward, both signs are reversed.
    const bool back = from > to;
    const double incoming = back ? -width : width;
    const double leaving = back ? width : -width;
    auto oldSlide = _slides[from];
    auto newSlide = _slides[to];

    // An incomplete slide has no finished page to scroll through, so the viewport returns to the
    // top and stays locked until the slide reports ready.
    if (!newSlide->isComplete()) {
        _viewport->stopScrolling();
        _viewport->throwTo(platform::ui::Control::NaN, 0);
        _setVerticalScrolling(false);
    }

    auto out = Tween::create(*oldSlide, transitionDuration, platform::anim::transitions::easeOut);
    out->to("x", leaving);
    // The old slide is stopped before its content is released, and it stays visible, untouchable,
    // until it has left the viewport.
    out->onStart(platform::guarded(*this, [oldSlide] {
        oldSlide->stop();
        oldSlide->unloadContent();
        oldSlide->setTouchable(false);
    }));
    out->onComplete(platform::guarded(*this, [oldSlide] { oldSlide->setVisible(false); }));

    auto in = Tween::create(*newSlide, transitionDuration, platform::anim::transitions::easeOut);
    in->to("x", 0);
    in->onStart(platform::guarded(*this, [newSlide, incoming] {
        newSlide->draw();
        // Placed outside the viewport before it becomes visible, otherwise it could appear for a
        // moment at its previous position.
        newSlide->setPosition(incoming, 0);
        newSlide->setVisible(true);
        newSlide->setTouchable(false);
    }));
    in->onComplete(platform::guarded(*this, [this, to, newSlide] {
        _shown = to;
        // Cleared only now, so ribbon taps and swipes are ignored for the whole movement.
        _inTransition = false;
        newSlide->setTouchable(true);
        util::ScrollManager::free();
        newSlide->start();
        // Tested after start, so a slide that is complete by then unlocks scrolling at once
        // instead of waiting for a ready event that has already passed.
        if (newSlide->isComplete()) {
            _setVerticalScrolling(true);
        } else {
            // Drops a wait left over from an earlier slide that was left before it became ready.
            // Its event would otherwise unlock scrolling for the wrong slide.
            _readySubscription.clear();
            _readySubscription.listenOnce(*newSlide, TemplateSlide::EVENT_READY, [this](platform::Event&) {
                _setVerticalScrolling(true);
            });
        }
        _refreshMask();
        _followChange(to);
    }));
    _run(out);
    _run(in);
    _animateRibbons(from, to);
}

void TemplateSlideNavigator::_run(std::shared_ptr<platform::anim::Animatable> animation)
{
    // Kept here as well as in the juggler, so that the next transition or dispose can remove
    // whatever is still running.
    _animations.push_back(animation);
    Juggler::main().add(std::move(animation));
}

void TemplateSlideNavigator::_placeRibbons(std::size_t shown)
{
    const auto places = ribbons::positions(ribbonWidths(_ribbons), shown, slideWidth);
    for (std::size_t i = 0; i < _ribbons.size(); ++i) {
        auto& r = *_ribbons[i];
        r.setY(0);
        // The shown slide's ribbon is only hidden. Its x stays as it was, and the other ribbons
        // take their places from the layout.
        if (i == shown) {
            r.setVisible(false);
            continue;
        }
        r.setX(places[i]);
        r.setAlpha(1);
        r.setVisible(true);
    }
}

void TemplateSlideNavigator::_animateRibbons(std::size_t from, std::size_t to)
{
    std::vector<ribbons::RibbonState> now;
    now.reserve(_ribbons.size());
    for (const auto& r : _ribbons) now.push_back({r->x(), r->visible(), r->alpha()});
    const auto steps = ribbons::plan(ribbonWidths(_ribbons), now, from, to, slideWidth);
    // Each ribbon change fits into the slide movement: with the default 0.5 seconds, a fade takes
    // 0.25.
    const double half = transitionDuration / 2;
    for (std::size_t i = 0; i < _ribbons.size(); ++i) {
        auto ribbon = _ribbons[i];
        const double x = steps[i].x;
        switch (steps[i].step) {
        case ribbons::Step::Stay:
            break;
        case ribbons::Step::FadeOut: {
            ribbon->setVisible(true);
            ribbon->setAlpha(1);
            auto fade = Tween::create(*ribbon, half);
            fade->to("alpha", 0);
            fade->onComplete(platform::guarded(*this, [ribbon] { ribbon->setVisible(false); }));
            _run(fade);
            break;
        }
        case ribbons::Step::FadeInLate: {
            auto fade = Tween::create(*ribbon, half);
            // Waits for the first half, so this ribbon appears while the slides finish: delay
            // 0.25, then fade 0.25. Its new x is set at the fade's start, when it also becomes
            // transparent.
            fade->delay(half);
            fade->onStart(platform::guarded(*this, [ribbon, x] {
                ribbon->setX(x);
                ribbon->setAlpha(0);
                ribbon->setVisible(true);
            }));
            fade->to("alpha", 1);
            _run(fade);
            break;
        }
        // The ribbon does not travel: it fades out where it is, jumps to its new x while
        // transparent and fades in there.
        case ribbons::Step::Move: {
            auto fadeOut = Tween::create(*ribbon, half);
            fadeOut->onStart(platform::guarded(*this, [ribbon] {
                ribbon->setAlpha(1);
                ribbon->setVisible(true);
            }));
            fadeOut->to("alpha", 0);
            auto fadeIn = Tween::create(*ribbon, half);
            fadeIn->onStart(platform::guarded(*this, [ribbon, x] { ribbon->setX(x); }));
            fadeIn->to("alpha", 1);
            fadeOut->chain(fadeIn);
            // The second fade is started by the chain, not by _run, but it is recorded so that it
            // can be removed too.
            _animations.push_back(fadeIn);
            _run(fadeOut);
            break;
        }
        }
    }
}

void TemplateSlideNavigator::_swipe(int step)
{
    if (!_shown || _inTransition) return;
    // Signed arithmetic keeps a step before the first slide at -1, where an unsigned index would
    // wrap to a huge value. With three slides, targets -1 and 3 are both refused, so the show does
    // not wrap around.
    const auto shown = long(*_shown);
    const long target = shown + step;
    if (target < 0 || target >= long(_slides.size())) return;
    _viewport->stopScrolling();
    util::ScrollManager::free();
    showSlide(std::size_t(target));
}

void TemplateSlideNavigator::_followChange(std::size_t index)
{
    // One slide is followed at a time, so the previous subscription goes first.
    _changeSubscription.clear();
    _changeSubscription.listen(*_slides[index], TemplateSlide::EVENT_CHANGE,
                               [this](platform::Event&) { _refreshMask(); });
}

void TemplateSlideNavigator::_refreshMask()
{
    // Several changes within one frame share a single re-measure.
    if (_remeasure.active()) return;
    auto& scheduler = platform::Scheduler::current();
    _remeasure = platform::TimerHandle(scheduler, scheduler.nextFrame(platform::guarded(*this, [this] {
        // Gives up the fired timer first, so that a change arriving during the validation below
        // can schedule another pass.
        _remeasure.release();
        // Setting the same height again would change nothing, so the height drops by one, for
        // example from 600 to 599, is validated, and then returns to 600. The validate call in
        // between is what makes the smaller value count.
        _viewport->setHeight(slideHeight - 1);
        _viewport->validate();
        _viewport->setHeight(slideHeight);
        _viewport->invalidate();
    })));
}

void TemplateSlideNavigator::_setVerticalScrolling(bool on)
{
    _viewport->setVerticalScrollPolicy(on ? ScrollPolicy::Auto : ScrollPolicy::Off);
}

void TemplateSlideNavigator::unloadCondemnableContents()
{
    if (!_shown) return;
    auto& slide = *_slides[*_shown];
    // Slides not marked condemnable keep both their content and their scroll position.
    if (!slide.hasCondemnableContents) return;
    slide.unloadContent();
    util::ScrollManager::free();
    // A throw still running would move the viewport away again after the position is reset.
    _viewport->stopScrolling();
    _viewport->setVerticalScrollPosition(0);
}

void TemplateSlideNavigator::draw()
{
    if (_shown) _slides[*_shown]->draw();
}

void TemplateSlideNavigator::start()
{
    if (_shown) _slides[*_shown]->start();
}

void TemplateSlideNavigator::stop()
{
    if (_shown) _slides[*_shown]->stop();
}

void TemplateSlideNavigator::listenerAdded(const std::string& type)
{
    Sprite::listenerAdded(type);
    // Follows the viewport only once somebody listens for scroll events here. The check for an
    // existing subscription keeps further listeners from causing double events.
    if (type != EVENT_SCROLL || !_viewport || !_viewportScroll.empty()) return;
    _viewportScroll.listen(*_viewport, platform::ui::Scroller::EVENT_SCROLL,
                           [this](platform::Event&) { _forwardScroll(); });
}

void TemplateSlideNavigator::_forwardScroll()
{
    // Nobody listens any more: stop following the viewport.
    if (!hasEventListener(EVENT_SCROLL)) {
        // The next listener for this event subscribes again through listenerAdded.
        _viewportScroll.clear();
        return;
    }
    dispatchEventWith(EVENT_SCROLL, false, _viewport->verticalScrollPosition());
}

void TemplateSlideNavigator::dispose()
{
    for (auto& swipe : _swipes) swipe->dispose();
    _swipes.clear();
    content::parts::dropBarrier(_barrier);
    // Tween callbacks hold shared pointers to slides and ribbons, so the tweens go before those
    // lists are cleared.
    for (const auto& a : _animations) Juggler::main().remove(a.get());
    _animations.clear();
    _remeasure.cancel();
    _slideSubscriptions.clear();
    _changeSubscription.clear();
    _readySubscription.clear();
    _viewportScroll.clear();
    _stageSubscription.clear();
    _slides.clear();
    _ribbons.clear();
    Sprite::dispose();
}

} // namespace screen::tmpl::slider
