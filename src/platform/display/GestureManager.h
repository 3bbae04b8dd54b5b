#pragma once

#include "platform/core/Current.h"
#include "platform/core/Disposable.h"
#include "platform/display/Touch.h"

#include <QPointF>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace platform::display {

class DisplayObject;
class Gesture;
class Stage;
class TouchProcessor;

// Finds the display object under a touch for gesture recognition.
class HitTester {
public:
    virtual ~HitTester() = default;
    // The object under a global point, or null when this tester has none.
    virtual DisplayObject* hitTest(QPointF global) = 0;
};

// A hit tester over one stage's display tree (through `touchable`).
class StageHitTester : public HitTester {
public:
    // The stage must outlive the tester, or the tester answers nothing once
    // the stage is disposed.
    explicit StageHitTester(Stage& stage);
    DisplayObject* hitTest(QPointF global) override;

private:
    Stage& _stage;
    Disposable::Lifeline _life;
};

// Gesture recognition: hands the touches of a touch source to the gesture
// recognisers of the object under each touch and of its ancestors, innermost
// first. Recognisers watch the touches; they never take them away from the
// display objects, so a scroll container under a recogniser still drags.
//
// The object under a touch comes from the hit testers, asked in order of
// priority (higher first, then in order of registration) until one answers;
// without an answer it is the target the touch source found.
//
// The newest manager that still exists is the current one, which new
// recognisers join.
class GestureManager : public Disposable {
public:
    GestureManager();
    ~GestureManager() override;

    static GestureManager& current();
    static bool hasCurrent();

    // Takes its touches from a processor, until dispose() or until it is
    // disposed. Several processors may feed one manager.
    void listenTo(TouchProcessor& processor);

    // Registering a tester again changes its priority.
    void addHitTester(std::shared_ptr<HitTester> tester, int priority = 0);
    void removeHitTester(const std::shared_ptr<HitTester>& tester);

    // Hands one step of a touch to the recognisers (touch sources call it).
    void onTouch(const Touch& touch);

    // The object recognisers see for a global point, or null.
    DisplayObject* hitTest(QPointF global, DisplayObject* fallback = nullptr) const;

    void dispose() override;

private:
    friend class Gesture;
    void add(Gesture& gesture);
    void remove(Gesture& gesture);

    struct Entry {
        Gesture* gesture;
        Disposable::Lifeline life;
    };
    struct TesterEntry {
        std::shared_ptr<HitTester> tester;
        int priority;
        std::uint64_t order;
    };
    // Recognisers by target, in order of creation.
    std::map<const DisplayObject*, std::vector<Entry>> _byTarget;
    // The recognisers following each touch that is down.
    std::map<int, std::vector<Entry>> _byTouch;
    std::vector<TesterEntry> _testers;
    std::uint64_t _testerOrder = 0;
    struct Source {
        TouchProcessor* processor;
        Disposable::Lifeline life;
        std::uint64_t observer;
    };
    std::vector<Source> _sources;
    Current<GestureManager> _current{*this};
};

} // namespace platform::display
