/*
 * Opens a native player view over this sprite's stage rectangle and passes the player's events on
 * under its own name. Reaching the stage runs _initialize(), which creates the player and then
 * waits in two steps: once the player exists the file is loaded, and once it can play the relays
 * are attached. _startSubscriptions holds the two one-time waits and _relaySubscriptions the
 * lasting relays, so dispose() can cut both before it stops the player.
 */
#include "screen/component/video/VideoPlayback.h"

#include "app/KolApp.h"
#include "platform/display/Stage.h"
#include "platform/file/FilePath.h"
#include "platform/native/NativeViews.h"
#include "platform/native/VideoPlayerView.h"

#include <filesystem>

namespace screen::component::video {

using platform::native::VideoPlayerView;

VideoPlayback::VideoPlayback(std::string file, double width, double height, double scale)
    : vWidth(width), vHeight(height), scale(scale), _file(std::move(file))
{
    // The target check ignores additions of other objects whose events arrive here. The listener
    // removes itself first, so a later return to the stage opens no second player.
    _stageListener = platform::makeListener([this](platform::Event& e) {
        if (e.target() != this) return;
        removeEventListener(EVENT_ADDED_TO_STAGE, _stageListener);
        _initialize();
    });
    addEventListener(EVENT_ADDED_TO_STAGE, _stageListener);
}

VideoPlayback::~VideoPlayback() = default;

void VideoPlayback::_initialize()
{
    auto* views = platform::native::NativeViews::current();
    if (!views || !views->videoPlayerOffered()) return;
    // A scale of zero or below counts as 1, which keeps the divisions below valid. With scale 2, a
    // corner at (200, 100) and a width of 640 give a view port at (100, 50) that is 320 wide.
    const double s = scale > 0 ? scale : 1;
    const QPointF corner = localToGlobal(QPointF(0, 0));
    auto* kol = app::KolApp::instance();
    const std::string base = kol ? kol->directoryBase() : std::string();
    _player = views->createVideoPlayer(QRectF(corner.x() / s, corner.y() / s, vWidth / s, vHeight / s), s, base);
    if (!_player) return;
    _player->initialize(true, false, false);

    _startSubscriptions.listenOnce(*_player, VideoPlayerView::EVENT_PLAYER_CREATED,
                                   platform::guarded(*this, [this, base](platform::Event&) {
                                       if (!_player) return;
                                       // The relative path is worked out from the text alone,
                                       // without touching the disk: base "/data/app" and file
                                       // "/data/app/video/a.mp4" give "video/a.mp4", with forward
                                       // slashes on every platform.
                                       const std::string relative =
                                           std::filesystem::path(_file).lexically_relative(base).generic_string();
                                       _player->load(relative, VideoPlayerView::MP4);
                                   }));
    _startSubscriptions.listenOnce(*_player, VideoPlayerView::EVENT_CAN_PLAY,
                                   platform::guarded(*this, [this](platform::Event&) {
                                       if (!_player) return;
                                       // The player's events and this class's share their names,
                                       // so one constant serves for listening and for sending. The
                                       // lambda copies the pointer e, which stays valid because it
                                       // points to a static string.
                                       for (const char* e : {EVENT_END, EVENT_PAUSE, EVENT_PLAY}) {
                                           _relaySubscriptions.listen(*_player, e,
                                                                      platform::guarded(*this, [this, e](platform::Event&) {
                                                                          relay(e);
                                                                      }));
                                       }
                                       _relaySubscriptions.listen(
                                           *_player, EVENT_TIME_UPDATE, platform::guarded(*this, [this](platform::Event&) {
                                               if (!_player) return;
                                               // The pin is held across the dispatch because a
                                               // listener may dispose or release this object while
                                               // it runs.
                                               auto pin = lifeline().pin();
                                               dispatchEventWith(EVENT_TIME_UPDATE, false, _player->currentTime());
                                           }));
                                       auto pin = lifeline().pin();
                                       dispatchEventWith(EVENT_CAN_PLAY);
                                   }));
}

void VideoPlayback::relay(const char* event)
{
    auto pin = lifeline().pin();
    dispatchEventWith(event);
}

void VideoPlayback::dispose()
{
    if (isDisposed()) return;
    auto pin = lifeline().pin();
    // Subscriptions go before the player is stopped, so an event raised by stop() is no longer
    // relayed. The exchange empties _player first, so code re-entered from here finds null.
    _startSubscriptions.clear();
    _relaySubscriptions.clear();
    if (auto player = std::exchange(_player, nullptr)) {
        player->stop();
        player->dispose();
    }
    Sprite::dispose();
}

} // namespace screen::component::video
