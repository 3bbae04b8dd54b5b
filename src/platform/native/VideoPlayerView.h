#pragma once

#include "platform/core/EventDispatcher.h"

#include <QRectF>

#include <string>

namespace platform::native {

// A video player view above the display list at a view port given in the
// player's units (stage units divided by the view port's scale). It plays
// one file named by its path relative to the base directory it was made
// with. Events: "playerCreated" once the player is ready for a load,
// "canPlay" when the loaded file can start, "play", "pause", "end", and
// "timeUpdate" (data: the position in seconds, a double). UI thread only.
class VideoPlayerView : public EventDispatcher {
public:
    static constexpr const char* EVENT_PLAYER_CREATED = "playerCreated";
    static constexpr const char* EVENT_CAN_PLAY = "canPlay";
    static constexpr const char* EVENT_PLAY = "play";
    static constexpr const char* EVENT_PAUSE = "pause";
    static constexpr const char* EVENT_END = "end";
    static constexpr const char* EVENT_TIME_UPDATE = "timeUpdate";
    static constexpr const char* MP4 = "video/mp4";

    virtual void initialize(bool autoBuffer, bool autoPlayInline, bool showControls) = 0;
    // A path that leaves the base directory is refused (no "canPlay").
    virtual void load(const std::string& relativePath, const std::string& mimeType = MP4) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    // Seconds; 0 until the player knows the duration.
    virtual double duration() const = 0;
    virtual double currentTime() const = 0;
    // Seeks.
    virtual void setCurrentTime(double seconds) = 0;
    virtual QRectF viewPort() const = 0;
};

} // namespace platform::native
