#pragma once

#include "platform/core/Disposable.h"
#include "platform/display/Touch.h"

#include <QPointF>

#include <cstdint>
#include <functional>
#include <vector>

namespace platform::display {

class DisplayWindow;
class Stage;
struct TouchInput;

// Turns the raw touches of a stage (mouse or touch screen, in stage
// coordinates) into touches with phases and targets, and sends each step as
// the bubbling event "touch" (data: TouchEventData) to the touch's target.
//
// The target is hit-tested when a touch begins, through `touchable` and
// `visible`: an untouchable layer lets the touch reach what lies beneath.
// Where nothing else is hit the stage itself is the target. The target keeps
// the touch until it ends.
//
// Observers (gesture recognition) see every step after its event has been
// sent; they watch touches and take none away from the display objects.
class TouchProcessor : public Disposable {
public:
    static constexpr const char* EVENT_TOUCH = "touch";
    // The id the mouse's touch goes by.
    static constexpr int MOUSE_ID = 0;

    // The stage must outlive the processor.
    explicit TouchProcessor(Stage& stage);
    ~TouchProcessor() override;

    Stage& stage() const { return _stage; }

    // A touch went down, moved or was lifted. A move or lift of an id that
    // is not down is ignored; a second begin of an id that is down ends the
    // first (cancelled) before the new one begins.
    void touchBegan(int id, QPointF global);
    void touchMoved(int id, QPointF global);
    void touchEnded(int id, QPointF global);
    // The system took a touch away: it ends, cancelled, where it last was.
    void touchCancelled(int id);
    // Ends every touch that is down, cancelled.
    void cancelAll();

    // One touch as a window reports it (mouse and touch screen alike).
    void input(const TouchInput& input);
    // Becomes the touch sink of a window (its stage should be this stage);
    // the sink does nothing once the processor is disposed.
    void attachTo(DisplayWindow& window);

    // The touches that are down, in the order they began.
    const std::vector<Touch>& activeTouches() const { return _active; }

    using Observer = std::function<void(const Touch&)>;
    using ObserverId = std::uint64_t;
    ObserverId addObserver(Observer observer);
    void removeObserver(ObserverId id);

    // Ends the touches, cancelled, and drops the observers.
    void dispose() override;

private:
    void step(Touch touch);
    double now() const;

    Stage& _stage;
    std::vector<Touch> _active;
    std::vector<std::pair<ObserverId, Observer>> _observers;
    ObserverId _nextObserver = 0;
};

} // namespace platform::display
