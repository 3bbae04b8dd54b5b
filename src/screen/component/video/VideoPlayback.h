#pragma once

#include "platform/core/Subscriptions.h"
#include "platform/display/Sprite.h"

#include <memory>
#include <string>

namespace platform::native {
class VideoPlayerView;
}

namespace screen::component::video {

// Plays one local video of the installed catalogue in the platform's player
// view, which it opens over its own stage rectangle when it first reaches
// the stage (nothing happens where the platform offers no player). The view
// port is that rectangle divided by `scale`. It loads the file by its path
// relative to the app's base directory and sends "canPlay" once when the
// player can play; only after it "play", "pause", "end" and "timeUpdate"
// (data: seconds, a double) follow the player's.
class VideoPlayback final : public platform::display::Sprite {
public:
    static constexpr const char* EVENT_CAN_PLAY = "canPlay";
    static constexpr const char* EVENT_PLAY = "play";
    static constexpr const char* EVENT_PAUSE = "pause";
    static constexpr const char* EVENT_END = "end";
    static constexpr const char* EVENT_TIME_UPDATE = "timeUpdate";

    // `file` is a native path.
    VideoPlayback(std::string file, double width, double height, double scale);
    ~VideoPlayback() override;

    double vWidth;
    double vHeight;
    double scale;

    const std::string& file() const { return _file; }
    // Null before the first stage addition and where no player is offered.
    const std::shared_ptr<platform::native::VideoPlayerView>& player() const { return _player; }

    void dispose() override;

protected:
    void _initialize();

private:
    void relay(const char* event);

    std::string _file;
    std::shared_ptr<platform::native::VideoPlayerView> _player;
    platform::Listener _stageListener;
    platform::Subscriptions _startSubscriptions;
    platform::Subscriptions _relaySubscriptions;
};

} // namespace screen::component::video
