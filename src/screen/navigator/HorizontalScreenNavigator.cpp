/*
 * Keeps sub-screens in a map by numeric position and moves between them by sliding two of them
 * along x inside a clipping container. showScreenAt() starts a slide and endSlide() closes it,
 * either from the incoming tween's completion or at once through finishSlide(). Swipes and back()
 * look up the shown position in swipeOrder and hand its neighbour to showScreenAt(). While
 * _inTransition is set, the _slide members describe the running slide and further show requests
 * are refused.
 */
#include "screen/navigator/HorizontalScreenNavigator.h"

#include "platform/anim/Juggler.h"
#include "platform/anim/Transitions.h"
#include "platform/anim/Tween.h"
#include "platform/display/GestureManager.h"
#include "platform/display/SwipeGesture.h"
#include "platform/ui/ScrollContainer.h"
#include "screen/ScreenMath.h"
#include "util/ScrollManager.h"

#include <cmath>
#include <utility>

namespace screen::navigator {

using platform::anim::Juggler;
using platform::anim::Tween;
using platform::display::DisplayObject;

HorizontalScreenNavigator::HorizontalScreenNavigator(double width, double height)
{
    _mask = std::make_shared<platform::ui::ScrollContainer>();
    // Both scroll policies are off because the container serves only to clip; the sub-screens are
    // moved by tweens.
    _mask->setHorizontalScrollPolicy(platform::ui::ScrollPolicy::Off);
    _mask->setVerticalScrollPolicy(platform::ui::ScrollPolicy::Off);
    _mask->setSize(roundHalfUp(width), roundHalfUp(height));
    addChild(_mask);
}

HorizontalScreenNavigator::~HorizontalScreenNavigator() = default;

void HorizontalScreenNavigator::addScreenAt(std::shared_ptr<DisplayObject> screen, double position)
{
    // NaN must not become a map key: it compares false with every number, so the map would take it
    // as equal to any key and lose its order.
    if (!screen || std::isnan(position) || !_mask) return;
    auto pin = lifeline().pin();
    if (_screens.count(position)) removeScreenAt(position, false);
    _screens[position] = screen;
    // A new sub-screen stays hidden until showScreenAt() picks it, even when it replaces the shown
    // one, since removing that one has reset _visible to NONE.
    screen->setVisible(false);
    _mask->addChild(screen);
    _addGestures(position, *screen);
}

void HorizontalScreenNavigator::removeScreenAt(double position, bool dispose)
{
    if (std::isnan(position)) return;
    auto it = _screens.find(position);
    if (it == _screens.end()) return;
    auto pin = lifeline().pin();
    // A slide that involves the leaving sub-screen ends first, at once.
    if (_inTransition && (it->second == _slideIncoming || it->second == _slideOutgoing)) {
        // finishSlide() sends "change", and a listener may add or remove sub-screens, so the
        // iterator is looked up again afterwards.
        finishSlide();
        it = _screens.find(position);
        if (it == _screens.end()) return;
    }
    // The local pointer keeps the sub-screen alive once the map entry is gone, for the removal
    // from its parent or the direct disposal below.
    auto screen = it->second;
    _screens.erase(it);
    _removeGestures(position);
    if (_mask && screen->parent()) {
        _mask->removeChild(screen.get(), dispose);
    } else if (dispose) {
        screen->dispose();
    }
    if (position == _visible) _visible = NONE;
}

std::shared_ptr<DisplayObject> HorizontalScreenNavigator::getScreenAt(double position) const
{
    if (std::isnan(position)) return nullptr;
    auto it = _screens.find(position);
    return it == _screens.end() ? nullptr : it->second;
}

std::shared_ptr<platform::display::SwipeGesture> HorizontalScreenNavigator::gestureAt(double position) const
{
    if (std::isnan(position)) return nullptr;
    auto it = _gestures.find(position);
    return it == _gestures.end() ? nullptr : it->second;
}

bool HorizontalScreenNavigator::showScreenAt(double position)
{
    // While nothing is shown _visible is NaN, which equals no position, so the first request
    // passes this test.
    if (position == _visible || _inTransition) return false;
    auto incoming = getScreenAt(position);
    if (!incoming || !_mask) return false;
    auto pin = lifeline().pin();
    util::ScrollManager::free();

    auto outgoing = getScreenAt(_visible);
    // With nothing to slide out, the sub-screen appears in place without a tween and "change" is
    // sent before this call returns. After a slide has started, it is sent only at the slide's
    // end.
    if (std::isnan(_visible) || !outgoing) {
        incoming->setPosition(0, 0);
        incoming->setVisible(true);
        _visible = position;
        dispatchEventWith(EVENT_CHANGE, false, position);
        return true;
    }

    _inTransition = true;
    const double w = _mask->explicitWidth();
    // Going from position 2 to 1 in an area 800 wide, the new sub-screen starts at x -800 and the
    // old one ends at 800. Going from 1 to 2 swaps the signs.
    const bool fromLeft = _visible > position;
    _slideIncoming = incoming;
    _slideOutgoing = outgoing;
    _slideTarget = position;
    _slideOutEnd = fromLeft ? w : -w;
    incoming->setX(fromLeft ? -w : w);
    incoming->setVisible(true);

    _slideOut = Tween::create(*outgoing, _transitionDuration, platform::anim::transitions::easeOutCubic);
    _slideOut->to("x", _slideOutEnd);
    // The callback holds the outgoing sub-screen weakly, so the tween's closure does not prolong
    // its life.
    std::weak_ptr<DisplayObject> weakOut = outgoing;
    _slideOut->onComplete(platform::guarded(*this, [weakOut] {
        if (auto o = weakOut.lock()) o->setVisible(false);
    }));
    _slideIn = Tween::create(*incoming, _transitionDuration, platform::anim::transitions::easeOutCubic);
    _slideIn->to("x", 0);
    // Only the incoming tween closes the slide; the outgoing one merely hides its sub-screen.
    _slideIn->onComplete(platform::guarded(*this, [this, position] { endSlide(position); }));
    Juggler::main().add(_slideOut);
    Juggler::main().add(_slideIn);
    return true;
}

// All slide state is cleared and _visible updated before "change" goes out, so a listener can call
// showScreenAt() at once and is not refused.
void HorizontalScreenNavigator::endSlide(double position)
{
    _slideIn.reset();
    _slideOut.reset();
    _slideIncoming.reset();
    _slideOutgoing.reset();
    _slideTarget = NONE;
    _visible = position;
    _inTransition = false;
    dispatchEventWith(EVENT_CHANGE, false, position);
}

// Takes the tweens off the juggler but leaves the slide state alone; finishSlide() and dispose()
// each settle that in their own way.
void HorizontalScreenNavigator::stopSlideTweens()
{
    auto& juggler = Juggler::main();
    if (_slideIn) juggler.remove(_slideIn.get());
    if (_slideOut) juggler.remove(_slideOut.get());
}

void HorizontalScreenNavigator::finishSlide()
{
    if (!_inTransition) return;
    stopSlideTweens();
    // With the tweens stopped, the end state they were heading for is set by hand. The kept
    // _slideOutEnd tells on which side the old sub-screen ends.
    if (_slideIncoming) _slideIncoming->setX(0);
    if (_slideOutgoing) {
        _slideOutgoing->setX(_slideOutEnd);
        _slideOutgoing->setVisible(false);
    }
    endSlide(_slideTarget);
}

void HorizontalScreenNavigator::back()
{
    _swipeRight();
}

// The search starts at index 1 because the first position has no predecessor. With swipeOrder {0,
// 1, 5} the result is true at 1 and 5, and false at 0 or while nothing is shown.
bool HorizontalScreenNavigator::canBackScroll() const
{
    if (swipeOrder.size() < 2) return false;
    for (std::size_t i = 1; i < swipeOrder.size(); ++i) {
        if (swipeOrder[i] == _visible) return true;
    }
    return false;
}

// Goes to the entry before the shown one. If a position occurs twice, its first match from index 1
// on decides; at the start of the order nothing happens.
void HorizontalScreenNavigator::_swipeRight()
{
    if (swipeOrder.size() < 2) return;
    for (std::size_t i = 1; i < swipeOrder.size(); ++i) {
        if (swipeOrder[i] == _visible) {
            showScreenAt(swipeOrder[i - 1]);
            return;
        }
    }
}

void HorizontalScreenNavigator::_swipeLeft()
{
    if (swipeOrder.size() < 2) return;
    // Writing i + 1 < size stops before the last entry, which has no successor, so a left swipe
    // there does nothing.
    for (std::size_t i = 0; i + 1 < swipeOrder.size(); ++i) {
        if (swipeOrder[i] == _visible) {
            showScreenAt(swipeOrder[i + 1]);
            return;
        }
    }
}

void HorizontalScreenNavigator::_addGestures(double position, DisplayObject& screen)
{
    _removeGestures(position);
    // Without a gesture manager the sub-screen gets no recogniser and can still be reached through
    // showScreenAt() and back().
    if (!platform::display::GestureManager::hasCurrent()) return;
    auto gesture = std::make_shared<platform::display::SwipeGesture>(screen, platform::display::SwipeHorizontal);
    // The gesture owns this listener, so a strong pointer inside it would form a cycle and keep
    // the gesture alive.
    std::weak_ptr<platform::display::SwipeGesture> weak = gesture;
    gesture->addEventListener(platform::display::Gesture::EVENT_RECOGNIZED,
                              platform::makeListener(platform::guarded(*this, [this, weak](platform::Event&) {
                                  auto g = weak.lock();
                                  if (!g) return;
                                  // A movement to the right leads to the previous entry; any other
                                  // offset, zero included, leads to the next.
                                  if (g->offsetX() > 0) {
                                      _swipeRight();
                                  } else {
                                      _swipeLeft();
                                  }
                              })));
    _gestures[position] = std::move(gesture);
}

void HorizontalScreenNavigator::_removeGestures(double position)
{
    auto it = _gestures.find(position);
    if (it == _gestures.end()) return;
    // The gesture is moved out and its entry erased before dispose(), so the map never holds a
    // disposed recogniser.
    auto gesture = std::move(it->second);
    _gestures.erase(it);
    if (gesture) gesture->dispose();
}

void HorizontalScreenNavigator::dispose()
{
    if (isDisposed()) return;
    auto pin = lifeline().pin();
    // The tweens stop first because they act on the sub-screens released below. The slide is
    // dropped rather than finished, so no "change" is sent during disposal.
    stopSlideTweens();
    _slideIn.reset();
    _slideOut.reset();
    _slideIncoming.reset();
    _slideOutgoing.reset();
    _inTransition = false;
    auto gestures = std::exchange(_gestures, {});
    for (auto& [position, gesture] : gestures) {
        if (gesture) gesture->dispose();
    }
    _screens.clear();
    _mask.reset();
    _visible = NONE;
    Sprite::dispose();
}

} // namespace screen::navigator
