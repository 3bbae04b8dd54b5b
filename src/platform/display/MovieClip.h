#pragma once

#include "platform/core/Scheduler.h"
#include "platform/display/Image.h"

#include <memory>
#include <vector>

namespace platform::display {

// A frame animation: an image that shows its textures one after another at
// a frame rate (12 a second unless told), looping unless told otherwise.
//
// It plays from the start, but time moves it on only while it is on the
// stage: it follows the display frames of the scheduler that is current when
// it reaches the stage, and lets go of them when it leaves (or is disposed).
// A clip that does not loop stops on its last frame and sends "complete".
// The frames are expected to share one size; the clip keeps the first one's.
class MovieClip : public Image {
public:
    static constexpr const char* EVENT_COMPLETE = "complete";

    explicit MovieClip(std::vector<std::shared_ptr<Texture>> frames, double fps = 12);
    ~MovieClip() override;

    int numFrames() const { return static_cast<int>(_frames.size()); }
    int currentFrame() const { return _current; }
    void setCurrentFrame(int frame);

    double fps() const { return _fps; }
    void setFps(double fps);

    bool loop() const { return _loop; }
    void setLoop(bool loop) { _loop = loop; }

    bool isPlaying() const { return _playing; }
    void play();
    void pause();
    // Pauses and goes back to the first frame.
    void stop();

    // Moves the animation on; the display frames call it while on the stage.
    void advanceTime(double seconds);

    void dispose() override;

protected:
    void onAddedToStage() override;
    void onRemovedFromStage() override;

private:
    void showFrame(int frame);
    void followFrames();

    std::vector<std::shared_ptr<Texture>> _frames;
    double _fps;
    bool _loop = true;
    bool _playing = true;
    bool _onStage = false;
    int _current = 0;
    double _elapsed = 0;
    Scheduler* _scheduler = nullptr;
    TimerId _listener = 0;
};

} // namespace platform::display
