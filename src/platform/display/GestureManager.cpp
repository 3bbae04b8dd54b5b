/*
 * Routes touches from the processors it listens to into gesture recognisers. A touch that begins
 * is hit-tested once and offered to the recognisers of the object hit and of its ancestors. Those
 * that accept are kept under the touch's id, and its moves and end go to them alone. Handlers may
 * remove gestures or dispose the manager in the middle of a dispatch, so the loops walk copies and
 * pin each entry's lifeline before using its pointer.
 */
#include "platform/display/GestureManager.h"

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Gesture.h"
#include "platform/display/Stage.h"
#include "platform/display/TouchProcessor.h"

#include <algorithm>

namespace platform::display {

StageHitTester::StageHitTester(Stage& stage) : _stage(stage), _life(stage.lifeline()) {}

DisplayObject* StageHitTester::hitTest(QPointF global)
{
    // With the stage gone this reports no hit, and the search goes on to the next tester.
    return _life.alive() ? _stage.hitTest(global) : nullptr;
}

GestureManager::GestureManager() = default;

GestureManager::~GestureManager()
{
    for (auto& s : _sources)
        if (s.life.alive()) s.processor->removeObserver(s.observer);
}

GestureManager& GestureManager::current()
{
    return Current<GestureManager>::require("No gesture manager installed");
}

bool GestureManager::hasCurrent()
{
    return Current<GestureManager>::get() != nullptr;
}

void GestureManager::listenTo(TouchProcessor& processor)
{
    // The lambda holds its own lifeline, so a touch that arrives after the manager is gone is
    // dropped without using the captured pointer.
    const auto id = processor.addObserver([life = lifeline(), this](const Touch& touch) {
        auto pin = life.pin();
        if (pin) onTouch(touch);
    });
    _sources.push_back({&processor, processor.lifeline(), id});
}

void GestureManager::addHitTester(std::shared_ptr<HitTester> tester, int priority)
{
    if (!tester) return;
    // Adding a tester again replaces its entry, with the new priority and a later place among
    // equals. Testers added with priorities 0, 10 and 10 are asked in the order second, third,
    // first.
    removeHitTester(tester);
    _testers.push_back({std::move(tester), priority, ++_testerOrder});
    std::stable_sort(_testers.begin(), _testers.end(), [](const TesterEntry& a, const TesterEntry& b) {
        if (a.priority != b.priority) return a.priority > b.priority;
        return a.order < b.order;
    });
}

void GestureManager::removeHitTester(const std::shared_ptr<HitTester>& tester)
{
    _testers.erase(std::remove_if(_testers.begin(), _testers.end(),
                                  [&](const TesterEntry& e) { return e.tester == tester; }),
                   _testers.end());
}

DisplayObject* GestureManager::hitTest(QPointF global, DisplayObject* fallback) const
{
    // The copy shares ownership of the testers, so one may remove itself while it is being asked.
    const auto testers = _testers;
    for (const auto& e : testers)
        if (DisplayObject* hit = e.tester->hitTest(global)) return hit;
    return fallback;
}

void GestureManager::onTouch(const Touch& touch)
{
    if (isDisposed()) return;
    auto pin = lifeline().pin();
    switch (touch.phase()) {
    case Touch::Phase::Began: {
        // If an id begins again without having ended, its old followers are forgotten.
        _byTouch.erase(touch.id());
        // Innermost first: the recognisers of the object hit, then those of
        // each ancestor.
        std::vector<Entry> candidates;
        for (DisplayObject* o = hitTest(touch.global(), touch.target()); o; o = o->parent()) {
            auto it = _byTarget.find(o);
            if (it == _byTarget.end()) continue;
            // The map is keyed by address, and a new object can occupy the address of a deleted
            // one. A gesture whose target is gone answers null here and is passed over.
            for (const auto& e : it->second)
                if (e.life.alive() && e.gesture->target() == o) candidates.push_back(e);
        }
        for (const auto& e : candidates) {
            auto gesturePin = e.life.pin();
            // A recogniser called earlier in this loop may have disposed a later one, or the
            // manager.
            if (!gesturePin || isDisposed()) continue;
            if (e.gesture->touchBegan(touch)) _byTouch[touch.id()].push_back(e);
        }
        break;
    }
    case Touch::Phase::Moved: {
        auto it = _byTouch.find(touch.id());
        if (it == _byTouch.end()) return;
        // A handler that disposes its gesture makes remove() edit the stored list, so the loop
        // must not walk that list.
        const auto followers = it->second;
        for (const auto& e : followers) {
            auto gesturePin = e.life.pin();
            if (gesturePin) e.gesture->touchMoved(touch);
        }
        break;
    }
    case Touch::Phase::Ended: {
        auto it = _byTouch.find(touch.id());
        if (it == _byTouch.end()) return;
        const auto followers = std::move(it->second);
        // Erased before the handlers run, so the id is already free if one of them causes a new
        // touch to begin.
        _byTouch.erase(it);
        for (const auto& e : followers) {
            auto gesturePin = e.life.pin();
            if (gesturePin) e.gesture->touchEnded(touch);
        }
        break;
    }
    }
}

void GestureManager::add(Gesture& gesture)
{
    _byTarget[gesture._target].push_back({&gesture, gesture.lifeline()});
}

// The target pointer serves purely as a map key and is not dereferenced, so this works after the
// target is gone.
void GestureManager::remove(Gesture& gesture)
{
    auto drop = [&](std::vector<Entry>& list) {
        list.erase(std::remove_if(list.begin(), list.end(), [&](const Entry& e) { return e.gesture == &gesture; }),
                   list.end());
    };
    auto it = _byTarget.find(gesture._target);
    if (it != _byTarget.end()) {
        drop(it->second);
        if (it->second.empty()) _byTarget.erase(it);
    }
    for (auto t = _byTouch.begin(); t != _byTouch.end();) {
        drop(t->second);
        // erase() returns the next valid iterator; advancing an erased one would be undefined.
        t = t->second.empty() ? _byTouch.erase(t) : std::next(t);
    }
}

void GestureManager::dispose()
{
    if (isDisposed()) return;
    // Observers are taken off only from processors that still exist. A gesture removed after this
    // finds empty maps.
    for (auto& s : _sources)
        if (s.life.alive()) s.processor->removeObserver(s.observer);
    _sources.clear();
    _byTarget.clear();
    _byTouch.clear();
    _testers.clear();
    Disposable::dispose();
}

} // namespace platform::display
