#pragma once

#include "platform/core/Current.h"
#include "platform/core/Disposable.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Subscriptions.h"

#include <functional>
#include <memory>

namespace platform::display {
class DisplayObject;
class Sprite;
class Stage;
} // namespace platform::display

namespace application::core {

// The display engine of one boot: it puts the root object at the bottom of
// the native stage's display stage, renders while started (the scheduler's
// display frames), and shows its statistics at the bottom right on request.
// Disposing it disposes the root and whatever the stage's overlay layers
// hold (an open dialog goes with the engine), and leaves the stage empty for
// the next boot's engine.
class DisplayEngine final : public platform::Disposable {
public:
    using RootFactory = std::function<std::shared_ptr<platform::display::DisplayObject>()>;

    // The overlay layer of the statistics.
    static constexpr const char* STATISTICS_LAYER = "engine-statistics";

    // The engine of the running boot: the newest one not disposed; none
    // between boots.
    static DisplayEngine* current();

    explicit DisplayEngine(std::shared_ptr<platform::display::Stage> stage);
    ~DisplayEngine() override;

    const std::shared_ptr<platform::display::Stage>& stage() const { return _stage; }
    const std::shared_ptr<platform::display::DisplayObject>& root() const { return _root; }

    // Makes the root and puts it at the bottom of the stage; once.
    void createRoot(const RootFactory& factory);

    void start();
    void stop();
    bool isStarted() const { return _started; }

    // Shows (or places again) the frame rate and object count at the stage's
    // bottom right; they refresh twice a second.
    void showStats();
    void hideStats();
    bool isShowingStats() const { return _stats != nullptr; }
    const std::shared_ptr<platform::display::Sprite>& statistics() const { return _stats; }

    void dispose() override;

private:
    void refreshStats();
    void placeStats();

    std::shared_ptr<platform::display::Stage> _stage;
    std::shared_ptr<platform::display::DisplayObject> _root;
    bool _started = false;
    std::shared_ptr<platform::display::Sprite> _stats;
    platform::TimerHandle _statsFrames;
    double _statsElapsed = 0;
    int _statsFrameCount = 0;
    double _fps = 0;
    platform::Subscriptions _subscriptions;
    platform::Current<DisplayEngine> _current{*this};
};

} // namespace application::core
